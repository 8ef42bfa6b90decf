#!/bin/bash
# Runs test programs as an IDE or a shell of a desktop session starts them: by
# hand, outside any test environment, with the user's home and the session's
# keyring. Each must pass, and the keyring and the home must be as before.
# Runs inside tests/run_with_keyring.sh, whose keyring stands for the desktop's:
#   run_with_keyring.sh hand_run_in_desktop.sh PROGRAM...
set -euo pipefail

# The user's own record, under the application's real credential target.
user_target=KorvantaTessaline/local-api
user_secret=the-users-own-secret

fail() {
    echo "hand_run_in_desktop.sh: $*" >&2
    exit 1
}

secret_service() {
    dbus-send --session --print-reply --dest=org.freedesktop.secrets \
        /org/freedesktop/secrets "$@"
}

object_paths() {
    grep -o 'object path "[^"]*"' | cut -d '"' -f 2
}

# Every item of every collection, the session's own included.
keyring_items() {
    local collection
    secret_service org.freedesktop.DBus.Properties.Get \
        string:org.freedesktop.Secret.Service string:Collections | object_paths |
        while read -r collection; do
            dbus-send --session --print-reply --dest=org.freedesktop.secrets "$collection" \
                org.freedesktop.DBus.Properties.Get \
                string:org.freedesktop.Secret.Collection string:Items | object_paths
        done | sort
}

default_collection() {
    secret_service org.freedesktop.Secret.Service.ReadAlias string:default | object_paths
}

keyring_state() {
    echo "default collection: $(default_collection)"
    keyring_items
    echo "secret of $user_target: $(secret-tool lookup target "$user_target")"
}

# The program alone, without what a test launcher sets, as a shell would start it.
run_by_hand() {
    env -u TESSALINE_TEST_ENVIRONMENT -u TESSALINE_PRIVATE_KEYRING \
        -u TESSALINE_CREDENTIAL_TARGET -u TESSALINE_CONFIG_DIR -u QT_QPA_PLATFORM \
        HOME="$user_home" XDG_CONFIG_HOME="$user_home/.config" \
        XDG_DATA_HOME="$user_home/.local/share" XDG_CACHE_HOME="$user_home/.cache" "$@"
}

user_home=$(mktemp -d "${TMPDIR:-/tmp}/tessaline-user-home.XXXXXX")
trap 'rm -rf "$user_home"' EXIT

printf %s "$user_secret" |
    secret-tool store --label="Korvanta Tessaline local API: user" \
        xdg:schema org.korvanta.Tessaline.Credential target "$user_target"
before=$(keyring_state)
[ "$(keyring_items | wc -l)" -eq 1 ] || fail "the desktop keyring should hold one item"
[ -n "$(default_collection | grep -v '^/$')" ] || fail "the desktop keyring has no default"

failed=()
for program in "$@"; do
    echo "=== $(basename "$program") by hand"
    run_by_hand "$program" || failed+=("$(basename "$program")")
done

status=0
if [ ${#failed[@]} -gt 0 ]; then
    echo "failed by hand: ${failed[*]}" >&2
    status=1
fi
after=$(keyring_state)
if [ "$after" != "$before" ]; then
    echo "the desktop keyring changed:" >&2
    diff <(echo "$before") <(echo "$after") >&2 || true
    status=1
fi
written=$(find "$user_home" -mindepth 1)
if [ -n "$written" ]; then
    echo "written into the user's home:" >&2
    echo "$written" >&2
    status=1
fi
exit $status
