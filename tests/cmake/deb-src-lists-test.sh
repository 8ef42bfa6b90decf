#!/usr/bin/env bash
# The source lists made from each fixture's apt folder are exactly the expected
# ones, and apt-get reads them (offline) as source-package lists and nothing
# else, without a warning.
#
#   deb-src-lists-test.sh CONVERTER FIXTURES
#
# FIXTURES holds one folder per case: etc/ (an apt folder) and expected/ (the
# lists it must give; none when the case has no source at all).
set -euo pipefail

converter=$1
fixtures=$2
scratch=$(mktemp -d "${TMPDIR:-/tmp}/deb-src-lists-test.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
failures=0

fail() {
    printf 'FAIL %s: %s\n' "$1" "$2"
    failures=$((failures + 1))
}

# apt-get with only these lists and state of its own, which never goes online.
apt_reads_as_sources() {
    local case=$1 out=$2 state=$scratch/$1/state errors targets
    mkdir -p "$state/lists/partial" "$state/cache/archives/partial"
    if ! targets=$(apt-get -o Dir::Etc::SourceList="$out/sources.list" \
        -o Dir::Etc::SourceParts="$out/sources.list.d" -o Dir::State::Lists="$state/lists" \
        -o Dir::Cache="$state/cache" indextargets --no-release-info \
        --format '$(TARGET_OF) $(URI)' 2>"$state/errors"); then
        fail "$case" "apt-get rejects the lists: $(cat "$state/errors")"
    elif errors=$(cat "$state/errors") && [ -n "$errors" ]; then
        fail "$case" "apt-get warns: $errors"
    elif [ -z "$targets" ] || grep -qv '^deb-src ' <<<"$targets"; then
        fail "$case" "apt-get does not see source lists only: ${targets:-no index at all}"
    fi
}

check_case() {
    local case=$1 out=$scratch/$1/out expected=$fixtures/$1/expected differences
    if ! "$converter" "$fixtures/$case/etc" "$out" >"$scratch/$case.output" 2>&1; then
        fail "$case" "the converter failed: $(cat "$scratch/$case.output")"
        return
    fi
    if [ ! -d "$expected" ]; then
        expected=$scratch/$case/no-lists
        mkdir -p "$expected"
    fi
    if ! differences=$(diff -r "$expected" "$out"); then
        fail "$case" "lists differ from the expected ones:"$'\n'"$differences"
    elif [ -n "$(find "$out" -type f)" ]; then
        apt_reads_as_sources "$case" "$out"
    fi
}

for case_folder in "$fixtures"/*/; do
    case_name=$(basename "$case_folder")
    before=$failures
    check_case "$case_name"
    [ "$failures" -ne "$before" ] || printf 'ok   %s\n' "$case_name"
done
[ "$failures" -eq 0 ] || { echo "$failures of the cases failed" && exit 1; }
