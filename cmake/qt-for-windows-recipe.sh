# shellcheck shell=bash
# How Debian's qtbase source becomes the static Qt for mingw-w64 that the
# Windows build links against. Sourced by qt-for-windows.sh.
#
# The text of this file is part of the cache key: any change here builds a new
# Qt, while a change of the messages, the lock or the cache handling in
# qt-for-windows.sh reuses the one built. So it holds the steps and flags that
# shape the built Qt, and nothing else. Each step writes to standard output.

# What the application needs and what builds from Debian's source as it is:
# no wintab headers (tablet events), freetype for the offscreen platform.
qt_configure_flags=(-release -static -xplatform win32-g++ -qt-host-path /usr
    -nomake tests -nomake examples -no-opengl -no-openssl -schannel -no-dbus
    -qt-zlib -qt-pcre -qt-libpng -qt-libjpeg -qt-harfbuzz -qt-doubleconversion -qt-freetype
    -no-fontconfig -no-icu -no-feature-sql -no-feature-printsupport -no-feature-testlib
    -no-feature-concurrent -no-feature-xml -no-feature-tabletevent -no-feature-zstd
    -no-feature-brotli)

# unpack_qt DSC SOURCE: the source with Debian's patches applied
unpack_qt() {
    dpkg-source -x "$1" "$2"
}

# configure_qt SOURCE BUILD PREFIX TOOLCHAIN
configure_qt() {
    mkdir -p "$2"
    (cd "$2" && "$1/configure" -prefix "$3" "${qt_configure_flags[@]}" -- \
        -DCMAKE_TOOLCHAIN_FILE="$4" -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake)
}

# compile_qt BUILD
compile_qt() {
    cmake --build "$1" --parallel "$(nproc)"
}

# install_qt BUILD: into the PREFIX given to configure_qt
install_qt() {
    cmake --install "$1"
}
