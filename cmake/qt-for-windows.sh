#!/usr/bin/env bash
# Builds a static Qt for mingw-w64 from Debian's own qtbase source, once, and
# prints the folder it is installed in. The installed Qt is cached outside the
# clone under a key of the Qt version, the compiler and the configure flags, so
# a change of any of them builds a new one; a build that did not finish never
# lands in the cache.
#
#   cmake/qt-for-windows.sh      prints the prefix of the cached Qt on stdout
set -euo pipefail

project_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
toolchain="$project_root/cmake/mingw-w64.cmake"
cache_root="${XDG_CACHE_HOME:-$HOME/.cache}/korvanta-tessaline"

# What the application needs and what builds from Debian's source as it is:
# no wintab headers (tablet events), freetype for the offscreen platform.
configure_flags=(-release -static -xplatform win32-g++ -qt-host-path /usr
    -nomake tests -nomake examples -no-opengl -no-openssl -schannel -no-dbus
    -qt-zlib -qt-pcre -qt-libpng -qt-libjpeg -qt-harfbuzz -qt-doubleconversion -qt-freetype
    -no-fontconfig -no-icu -no-feature-sql -no-feature-printsupport -no-feature-testlib
    -no-feature-concurrent -no-feature-xml -no-feature-tabletevent -no-feature-zstd
    -no-feature-brotli)

say() { printf '==> Qt for Windows: %s\n' "$*" >&2; }

qt_version=$(dpkg-query -W -f='${Version}' qt6-base-dev)
compiler_version=$(x86_64-w64-mingw32-g++-posix --version | head -n 1)
cache_key=$(printf '%s\n' "$qt_version" "$compiler_version" "${configure_flags[*]}" \
    "$(cat "$toolchain")" | sha256sum | cut -c1-16)
prefix="$cache_root/qt-${qt_version//[^A-Za-z0-9.]/_}-mingw-$cache_key"

cached() {
    [ -f "$prefix/lib/cmake/Qt6/Qt6Config.cmake" ] || return 1
    say "cached in $prefix"
    echo "$prefix"
}

cached && exit 0
mkdir -p "$cache_root"
# Two runs at once build it once: the second waits and finds it in place.
exec 9>"$cache_root/qt-build.lock"
flock 9
cached && exit 0
# What an interrupted build left; no one else builds while we hold the lock.
rm -rf "$cache_root"/*.partial-*

work=$(mktemp -d "${TMPDIR:-/tmp}/korvanta-qt-build.XXXXXX")
staging="$prefix.partial-$$"
# The build tree (about 3 GB) and a half-installed Qt never stay behind.
trap 'rm -rf "$work" "$staging"' EXIT
log="$work/build.log"

failed() {
    say "failed while $1; the last lines of the log:"
    tail -n 40 "$log" >&2
    exit 1
}

say "not in the cache yet: building Qt $qt_version once (about 7 minutes on 8 cores)"

say "downloading Debian's qtbase source (46 MB, a few seconds)"
# apt-get with a source list, state and cache of its own: the machine's
# package sources with deb-src in place of deb, and nothing of /etc changed.
apt_dir="$work/apt"
mkdir -p "$apt_dir/parts" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources \
    >"$apt_dir/parts/debian-src.sources"
apt_options=(-o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts="$apt_dir/parts"
    -o Dir::State::Lists="$apt_dir/lists" -o Dir::Cache="$apt_dir/cache" -o Debug::NoLocking=1)
(
    cd "$work"
    apt-get "${apt_options[@]}" -qq update &&
        apt-get "${apt_options[@]}" -qq source --download-only "qt6-base=$qt_version"
) >>"$log" 2>&1 || failed "downloading the source"

say "unpacking it and applying Debian's patches (about 5 seconds)"
dpkg-source -x "$work"/qt6-base_*.dsc "$work/source" >>"$log" 2>&1 ||
    failed "unpacking the source"

say "configuring (about 30 seconds)"
mkdir -p "$work/build"
(
    cd "$work/build"
    "$work/source/configure" -prefix "$staging" "${configure_flags[@]}" -- \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake
) >>"$log" 2>&1 || failed "configuring"

say "compiling on $(nproc) cores (about 6 minutes on 8, 9 on 4)"
cmake --build "$work/build" --parallel "$(nproc)" >>"$log" 2>&1 || failed "compiling"

say "installing into the cache (a few seconds)"
cmake --install "$work/build" >>"$log" 2>&1 || failed "installing"
mv "$staging" "$prefix"
say "ready in $prefix ($(du -sh "$prefix" | cut -f1))"
echo "$prefix"
