#!/usr/bin/env bash
# Builds a static Qt for mingw-w64 from Debian's own qtbase source, once, and
# prints the folder it is installed in. The installed Qt is cached outside the
# clone under a key of everything that shapes it: the qtbase source version,
# the installed mingw-w64 compiler, runtime and binutils, the toolchain file
# and the build recipe (qt-for-windows-recipe.sh). A change of any of them
# builds a new one; a build that did not finish never lands in the cache.
#
#   cmake/qt-for-windows.sh      prints the prefix of the cached Qt on stdout
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
toolchain="$here/mingw-w64.cmake"
recipe="$here/qt-for-windows-recipe.sh"
cache_root="${XDG_CACHE_HOME:-$HOME/.cache}/korvanta-tessaline"
# The packages whose files end up in the built Qt: the -posix compilers with
# their libraries, the mingw-w64 headers and import libraries, the assembler
# and linker.
toolchain_packages=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix
    gcc-mingw-w64-x86-64-posix-runtime gcc-mingw-w64-base mingw-w64-x86-64-dev
    mingw-w64-common binutils-mingw-w64-x86-64)

say() { printf '==> Qt for Windows: %s\n' "$*" >&2; }

# package_fields FORMAT PACKAGE...: dpkg-query's fields of installed packages,
# or a message and exit when one is missing.
package_fields() {
    local format=$1
    shift
    dpkg-query -W -f="$format" "$@" 2>/dev/null || {
        say "needs these packages installed: $* (./dev test installs them)"
        exit 1
    }
}

# The source, not the binary version: a binary-only rebuild (+bN) has no source of its own.
qt_package=$(package_fields '${source:Package} ${source:Version}' qt6-base-dev)
qt_source=${qt_package% *}
qt_version=${qt_package#* }
toolchain_versions=$(package_fields '${Package} ${Version}\n' "${toolchain_packages[@]}")
cache_key=$(printf '%s\n' "$qt_package" "$toolchain_versions" "$(cat "$toolchain")" \
    "$(cat "$recipe")" | sha256sum | cut -c1-16)
prefix="$cache_root/qt-${qt_version//[^A-Za-z0-9.]/_}-mingw-$cache_key"
# Outside the build tree, which goes once the script ends.
log="$prefix.log"

cached() {
    [ -f "$prefix/lib/cmake/Qt6/Qt6Config.cmake" ] || return 1
    say "cached in $prefix"
    echo "$prefix"
}

# Two runs at once build it once: the second waits and finds it in place.
take_build_lock() {
    exec 9>"$cache_root/qt-build.lock"
    flock -n 9 && return 0
    say "waiting for another build of Qt for Windows to finish (it holds $cache_root/qt-build.lock)"
    flock 9
}

failed() {
    say "failed while $1; the last lines of the log:"
    tail -n 40 "$log" >&2
    say "the whole log is in $log"
    exit 1
}

# Runs a step of the recipe with its output in the log.
step() {
    local doing=$1
    shift
    "$@" >>"$log" 2>&1 || failed "$doing"
}

download_source() {
    say "downloading Debian's $qt_source source (46 MB, a few seconds)"
    "$here/debian-source.sh" "$qt_source" "$qt_version" "$work" >>"$log" || {
        say "the whole log is in $log"
        exit 1
    }
}

build() {
    say "not in the cache yet: building Qt $qt_version once (about 7 minutes on 8 cores)"
    [ ! -e "$prefix" ] || say "$prefix holds no complete Qt: it will be replaced"
    : >"$log"
    download_source
    # shellcheck source-path=SCRIPTDIR source=qt-for-windows-recipe.sh
    source "$recipe"
    say "unpacking it and applying Debian's patches (about 5 seconds)"
    step "unpacking the source" unpack_qt "$work"/*.dsc "$work/source"
    say "configuring (about 30 seconds)"
    step "configuring" configure_qt "$work/source" "$work/build" "$staging" "$toolchain"
    say "compiling on $(nproc) cores (about 6 minutes on 8, 9 on 4)"
    step "compiling" compile_qt "$work/build"
    say "installing into the cache (a few seconds)"
    step "installing" install_qt "$work/build"
}

cached && exit 0
mkdir -p "$cache_root"
take_build_lock
cached && exit 0
# What an interrupted build left; no one else builds while we hold the lock.
rm -rf "$cache_root"/*.partial-*

work=$(mktemp -d "${TMPDIR:-/tmp}/korvanta-qt-build.XXXXXX")
staging="$prefix.partial-$$"
# The build tree (about 3 GB) and a half-installed Qt never stay behind.
trap 'rm -rf "$work" "$staging"' EXIT
build
# Never into a damaged entry of the same name: in place of it.
rm -rf "$prefix"
mv -T "$staging" "$prefix"
rm -f "$log"
say "ready in $prefix ($(du -sh "$prefix" | cut -f1))"
echo "$prefix"
