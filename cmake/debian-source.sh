#!/usr/bin/env bash
# Downloads a Debian source package into DEST, without root and without
# changing /etc: apt-get runs with state, cache and source lists of its own,
# the lists made from the machine's package lists (see deb-src-lists.sh).
#
#   cmake/debian-source.sh PACKAGE VERSION DEST [APT_ETC]
#
# apt-get's output goes to stdout. When the download fails, stderr gets one
# message: what apt-get said, the source lists it was given, what to do.
set -euo pipefail

package=$1 version=$2 apt_etc=${4:-/etc/apt}
mkdir -p "$3"
dest=$(cd "$3" && pwd)
apt_dir="$dest/apt"
lists="$apt_dir/sources"
apt_log="$apt_dir/apt-get.log"

# Each generated list under the name of the machine's list it was made from,
# without comments.
show_lists() {
    local list
    find "$lists" -type f | sort | while read -r list; do
        printf '  %s:\n' "$apt_etc${list#"$lists"}"
        grep -v '^[[:space:]]*#' "$list" | cat -s | sed '/./s/^/    /'
    done
}

no_lists() {
    cat >&2 <<EOF
Cannot download the source of $package $version: no package list in $apt_etc names
a mirror (read: sources.list, sources.list.d/*.list, sources.list.d/*.sources).
What to do: add Debian's mirror, e.g. this line to $apt_etc/sources.list:
  deb http://deb.debian.org/debian bookworm main
EOF
    exit 1
}

download_failed() {
    cat >&2 <<EOF
Cannot download the source of $package $version. apt-get said:
$(grep -E '^(E|W):' "$apt_log" | sed 's/^/  /')
It was given these source lists, made from the machine's package lists:
$(show_lists)
What to do: check that this machine reaches these mirrors, and that one of them
still has $package $version, the source of the installed packages:
if not, upgrade them (apt-get update && apt-get upgrade) and run this again.
EOF
    exit 1
}

mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
"$(dirname "${BASH_SOURCE[0]}")/deb-src-lists.sh" "$apt_etc" "$lists"
[ -n "$(find "$lists" -type f)" ] || no_lists

# It downloads as the user running it: apt's own user may not write to DEST.
apt_options=(-o Dir::Etc::SourceList="$lists/sources.list"
    -o Dir::Etc::SourceParts="$lists/sources.list.d" -o Dir::State::Lists="$apt_dir/lists"
    -o Dir::Cache="$apt_dir/cache" -o Debug::NoLocking=1 -o APT::Sandbox::User="$(id -un)")
# An unreachable mirror is only a warning to update; the download then fails.
status=0
(
    cd "$dest"
    apt-get "${apt_options[@]}" -q update &&
        apt-get "${apt_options[@]}" -q source --download-only "$package=$version"
) >"$apt_log" 2>&1 || status=$?
cat "$apt_log"
[ "$status" -eq 0 ] || download_failed
