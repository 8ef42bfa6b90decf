#!/usr/bin/env bash
# Runs a Windows program as CTest runs the Windows tests, on a prefix that is
# not booted yet, with an empty folder standing for the user's home and no XDG
# folders of the user's named, and checks that the home is still empty
# afterwards: no menu entries, associations, folders or links.
#
#   leaves-home-alone.sh EMULATOR PROGRAM WORK_FOLDER
set -euo pipefail

readonly emulator=$1 program=$2 work=$3
readonly prefix="$work/prefix"

finish() {
    local status=$?
    WINEPREFIX="$prefix" wineserver -k 2>/dev/null || true
    WINEPREFIX="$prefix" wineserver -w 2>/dev/null || true
    [ $status -ne 0 ] || rm -rf "$work"
    exit $status
}

rm -rf "$work"
mkdir -p "$work/user-home"
trap finish EXIT
export HOME="$work/user-home"
unset XDG_DATA_HOME XDG_CONFIG_HOME XDG_CACHE_HOME
"$emulator" "$prefix" "$program"
# Whatever Wine's own programs still do, they do it before their server ends.
WINEPREFIX="$prefix" wineserver -k
WINEPREFIX="$prefix" wineserver -w
left=$(find "$HOME" -mindepth 1 | sed "s|^$HOME/|    |")
if [ -n "$left" ]; then
    printf 'FAIL: Wine wrote into the home folder:\n%s\n' "$left" >&2
    exit 1
fi
echo "the home folder is untouched"
