#!/usr/bin/env bash
# Writes source-package lists made from the machine's package lists, for an
# apt-get of our own that must never change /etc:
#
#   cmake/deb-src-lists.sh [APT_ETC] OUT
#
# APT_ETC (default /etc/apt) is read as apt reads it: sources.list and
# sources.list.d/*.list in the one-line format, sources.list.d/*.sources in the
# deb822 format; other names (*.save, *.disabled, ...) are ignored. OUT gets the
# same layout, OUT/sources.list and OUT/sources.list.d/, for apt-get's
# Dir::Etc::SourceList and Dir::Etc::SourceParts. Every package source becomes
# a source-package source, with its options kept; a list with none gets no file.
set -euo pipefail

# One-line format: "deb [options] URI suite components" becomes "deb-src ...".
# Lines come out with single spaces, so a deb-src line the list already has
# is written once, not configured twice.
one_line_to_source() {
    awk '$1 == "deb" { $1 = "deb-src" } $1 == "deb-src" { $1 = $1; if (!seen[$0]++) print }' "$1"
}

# deb822 format: a stanza of type deb (alone or beside deb-src) becomes one of
# type deb-src; the other fields and the stanza breaks stay as they are.
deb822_to_source() {
    awk 'tolower($1) == "types:" {
             for (i = 2; i <= NF; i++)
                 if ($i == "deb" || $i == "deb-src") { print "Types: deb-src"; next }
         }
         { print }' "$1"
}

# Converts one list if it names a source; an empty result writes no file.
convert() {
    local convert_list=$1 list=$2 out=$3 converted
    converted=$("$convert_list" "$list")
    grep -qE '^[[:space:]]*(deb-src|Types: deb-src)' <<<"$converted" || return 0
    mkdir -p "$(dirname "$out")"
    printf '%s\n' "$converted" >"$out"
}

main() {
    if [ $# -lt 1 ] || [ $# -gt 2 ]; then
        echo "usage: $0 [APT_ETC] OUT" >&2
        exit 2
    fi
    local apt_etc=/etc/apt
    [ $# -eq 1 ] || { apt_etc=$1 && shift; }
    local out=$1 list
    mkdir -p "$out"
    [ ! -f "$apt_etc/sources.list" ] ||
        convert one_line_to_source "$apt_etc/sources.list" "$out/sources.list"
    for list in "$apt_etc"/sources.list.d/*.list; do
        [ ! -f "$list" ] || convert one_line_to_source "$list" "$out/sources.list.d/${list##*/}"
    done
    for list in "$apt_etc"/sources.list.d/*.sources; do
        [ ! -f "$list" ] || convert deb822_to_source "$list" "$out/sources.list.d/${list##*/}"
    done
}

main "$@"
