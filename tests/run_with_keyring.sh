#!/bin/bash
# Runs a program with a Secret Service of its own: a private home, D-Bus
# session and unlocked keyring under a temporary folder, all ended with the
# program, so that a test never reads or writes the keyring of the user who
# runs it. TESSALINE_PRIVATE_KEYRING names the private bus, for tests that
# must run nowhere else. TESSALINE_KEYRING_FILES names a folder that keeps the
# keyring's files instead, so that what a run stores is there for the next.
set -u

work=$(mktemp -d "${TMPDIR:-/tmp}/tessaline-keyring.XXXXXX") || exit 1
started=()
finish() {
    [ ${#started[@]} -eq 0 ] || kill "${started[@]}" 2>/dev/null
    wait
    rm -rf "$work"
}
trap finish EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

# Waits up to 10 s for a command to succeed.
await() {
    local what=$1
    shift
    for _ in $(seq 100); do
        "$@" && return 0
        sleep 0.1
    done
    echo "run_with_keyring.sh: $what did not start" >&2
    exit 1
}

keyring_serves() {
    dbus-send --session --print-reply --dest=org.freedesktop.DBus / \
        org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null |
        grep -q 'boolean true'
}

data=${TESSALINE_KEYRING_FILES:-$work/data}
mkdir -p "$work/home" "$data" "$work/cache" "$work/runtime"
chmod 700 "$data" "$work/runtime"
# The keyring keeps its files and its control socket in these folders.
export HOME="$work/home" XDG_DATA_HOME="$data" XDG_CACHE_HOME="$work/cache"
export XDG_RUNTIME_DIR="$work/runtime"

# Without a display: a prompt of the keyring (gcr-prompter, started on the
# bus) would wait for a click that no test gives, so it must fail at once.
without_display=(env -u DISPLAY -u WAYLAND_DISPLAY)
"${without_display[@]}" dbus-daemon --session --nofork --print-address=3 3>"$work/bus" 2>/dev/null &
started+=($!)
await "the private D-Bus session" test -s "$work/bus"
DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$work/bus")
export DBUS_SESSION_BUS_ADDRESS

# In the foreground, so that its process id is ours to end.
printf pass | "${without_display[@]}" gnome-keyring-daemon --foreground --unlock --components=secrets >/dev/null 2>&1 &
started+=($!)
# Until it owns its name the bus would start another, locked keyring on demand.
await "the private keyring" keyring_serves

export TESSALINE_PRIVATE_KEYRING="$DBUS_SESSION_BUS_ADDRESS"
"$@"
