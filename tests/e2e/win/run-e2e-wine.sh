#!/usr/bin/env bash
# Runs the Windows build of KorvantaTessaline under Wine, on a fresh prefix and
# a private X server with a notification area, against the native stand-in
# host, and drives it as a user would: setup (the credential in Wine's
# Credential Manager, the name and screen at the host, the readiness checks
# with a stand-in netsh), approval of a remembered device, quit from the tray,
# and a second start on the stored credential.
#
#   run-e2e-wine.sh --app EXE --host PATH --probe EXE --netsh EXE [--shots DIR] [--docs]
#
#   --probe EXE   reads the stored credential and the clipboard (probe.cpp)
#   --netsh EXE   the stand-in netsh.exe (netsh.cpp), put into the system folder
#   --shots DIR   where the step pictures go (default: a new temporary folder)
#   --docs        also store the README pictures of the Windows build in docs/
#
# As root the run has a network namespace of its own. Exits with 77 (skipped)
# when the native host is not built.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../common.sh"
source "$repo_root/tests/wine/environment.sh"

probe_program=""
netsh_program=""
shots_dir=""
docs=no
first_credential=""
ready_row=""
wine_boot_pid=""
# Wine keeps the credential in its prefix; no keyring is involved.
own_keyring=no

# The readiness lines' backgrounds, and what the application and the user enter.
readonly check_ok_background='#E7F5EC' check_problem_background='#FFF4E5'
readonly user_name='kqkdrkmbm-jxgll'
readonly workstation_name='Ultrasound Room 4'
readonly device_name='iPad of Nurse Demir'

parse_options() {
    local arguments=("$@") i
    # Skipped, not failed: the native build makes the host.
    for ((i = 0; i < ${#arguments[@]}; i++)); do
        if [ "${arguments[i]}" = --host ] && [ ! -x "${arguments[i + 1]:-}" ]; then
            echo "SKIP: no native host at ${arguments[i + 1]:-} (build the native tree first)"
            exit 77
        fi
    done
    [ "$(id -u)" -eq 0 ] && isolate=yes
    parse_shared_options "$@"
    set -- "${rest[@]}"
    while [ $# -gt 0 ]; do
        case $1 in
            --probe) probe_program=$(realpath "$2"); shift ;;
            --netsh) netsh_program=$(realpath "$2"); shift ;;
            --shots) shots_dir=$2; shift ;;
            --docs) docs=yes ;;
            *) fail "unknown option $1" ;;
        esac
        shift
    done
    [ -x "$probe_program" ] || fail "no credential probe (--probe)"
    [ -x "$netsh_program" ] || fail "no stand-in netsh (--netsh)"
}

shot() {
    park_pointer
    snapshot "$1" "$shots_dir/$2.png"
}

# --- Wine ------------------------------------------------------------------

# A Unix path as Windows programs under Wine name it.
windows_path() {
    printf 'Z:%s' "${1//\//\\}"
}

# The prefix boots while the desktop and the host start; without a display,
# so that the boot opens no window. Wine runs its own netsh in place of a file
# of that name in the system folder unless told to load the file.
boot_wine() {
    use_wine_prefix "$work_dir/wineprefix"
    WINEDLLOVERRIDES+=";netsh.exe=n"
    (unset DISPLAY && boot_wine_prefix) >"$work_dir/wineboot.log" 2>&1 &
    wine_boot_pid=$!
}

await_wine() {
    await "the Wine prefix to boot" "$startup_limit" wine_booted
    wait "$wine_boot_pid" ||
        fail "the Wine prefix did not boot: $(tail -n 5 "$work_dir/wineboot.log")"
    wine_boot_pid=""
    cp "$netsh_program" "$WINEPREFIX/drive_c/windows/system32/netsh.exe"
    keep_wine_server 60
}

wine_booted() {
    ! kill -0 "$wine_boot_pid" 2>/dev/null
}

# Every Windows process of the run ends with the prefix's server.
stop_wine() {
    [ -n "${WINEPREFIX:-}" ] && [ -d "$WINEPREFIX" ] || return 0
    wineserver -k 2>/dev/null || true
    wineserver -w 2>/dev/null || true
}

# The stand-in netsh is in the system folder, in place of Wine's stub. The
# application starts in a folder with a decoy netsh.exe, and with another
# decoy's folder first on the path: programs that know no firewall rule, which
# it must never run in place of the system's. The configuration folder comes
# in Windows form, with a trailing separator, as a user may set it.
start_windows_application() {
    local decoys="$work_dir/decoys"
    mkdir -p "$decoys/current" "$decoys/path"
    cp "$probe_program" "$decoys/current/netsh.exe"
    cp "$probe_program" "$decoys/path/netsh.exe"
    (cd "$decoys/current" &&
        WINEPATH=$(windows_path "$decoys/path") \
            TESSALINE_CONFIG_DIR="$(windows_path "$TESSALINE_CONFIG_DIR")\\" \
            exec wine "$app_program" >>"$work_dir/app.log" 2>&1) &
    app_pid=$!
    started_pids+=("$app_pid")
}

# --- looking at the application --------------------------------------------

has_window_colour() {
    snapshot "$1" "$work_dir/look.png" && has_colour "$work_dir/look.png" "$2"
}

# Wine docks the icon into the panel, at the bottom of the screen, as a window
# of its explorer.exe.
wine_tray_icon() {
    local id
    for id in $(xdotool search --onlyvisible --classname '^explorer\.exe$' 2>/dev/null); do
        window_geometry "$id"
        [ "$WIDTH" -gt 1 ] && [ "$WIDTH" -le 64 ] && [ "$Y" -ge 700 ] && echo "$id" && return 0
    done
    return 1
}

# The tray menu is the application's only window narrower than 300 pixels
# and taller than a notice.
tray_menu() {
    local id
    for id in $(application_windows); do
        window_geometry "$id"
        [ "$WIDTH" -lt 300 ] && [ "$HEIGHT" -ge 100 ] && echo "$id" && return 0
    done
    return 1
}

# A right click on the icon, once more when the first went astray (a desktop
# notice coming or going takes it).
tray_menu_opened() {
    tray_menu && return 0
    local icon
    icon=$(wine_tray_icon) || return 1
    window_geometry "$icon"
    xdotool mousemove --window "$icon" $((WIDTH / 2)) $((HEIGHT / 2)) click 3
    sleep 1
    tray_menu
}

# The background colours of the readiness lines, from the top, one a line:
# the column at x=40 runs through the lines' left padding.
readiness_line_colours() {
    snapshot "$1" "$work_dir/checks.png"
    convert "$work_dir/checks.png" -crop 1x460+40+0 +repage -depth 8 txt:- |
        grep -oE '#[0-9A-F]{6}' | uniq | grep -xE "$check_ok_background|$check_problem_background"
}

# The firewall line is the second of exactly three; a failed wait shows the
# colours it saw.
firewall_line_green() {
    local colours
    mapfile -t colours < <(readiness_line_colours "$1")
    echo "readiness lines, from the top: ${colours[*]:-none}"
    echo "(green $check_ok_background, amber $check_problem_background)"
    [ "${#colours[@]}" -eq 3 ] && [ "${colours[1]}" = "$check_ok_background" ]
}

# Prints "X Y WIDTH HEIGHT" of the status dot at the left margin of a picture
# of the main window, when it has the colour of Ready.
ready_dot() {
    colour_box "$1" "$neutral_dot" 20x100+20+90
}

main_window_ready() {
    snapshot "$1" "$work_dir/look.png" && ready_dot "$work_dir/look.png"
}

# The status row (dot and text) cut from the main window. "Checking local
# service..." has the dot of Ready; the row as a whole tells them apart.
status_row() {
    local window=$1 picture="$work_dir/status.png" left top width height
    snapshot "$window" "$picture"
    read -r left top width height < <(ready_dot "$picture") || return 1
    window_geometry "$window"
    convert "$picture" -crop "${WIDTH}x28+0+$((top - 10))" +repage "$2"
}

status_row_is_ready() {
    status_row "$1" "$work_dir/status-row.png" &&
        [ "$(compare -metric AE "$work_dir/status-row.png" "$ready_row" null: 2>&1)" = 0 ]
}

# The host's configuration as JSON, asked for on its console.
host_config() {
    host_command config
    await_host '^{'
    tail -n +"$((host_mark + 1))" "$work_dir/host.out" | grep '^{'
}

stored_credential() {
    local record="$work_dir/credential.txt"
    wine "$probe_program" credential "$TESSALINE_CREDENTIAL_TARGET" >"$record" 2>&1 ||
        fail "no credential under $TESSALINE_CREDENTIAL_TARGET: $(cat "$record")"
    # The Windows console ends lines with CR LF.
    tr -d '\r' <"$record"
}

# --- steps -----------------------------------------------------------------

step_wizard() {
    say "setup wizard: local access"
    local wizard
    wizard=$(await_window "$wizard_title" "$startup_limit")
    await_host 'API credentials registered' "$startup_limit"
    await "\"Local access is ready.\" in green" "$startup_limit" \
        has_window_colour "$wizard" "$ready_green"
    shot "$wizard" wizard-welcome
    press "$wizard" Return

    say "setup wizard: the workstation's name"
    press "$wizard" ctrl+a
    type_text "$wizard" "$workstation_name"
    press "$wizard" Return

    say "setup wizard: the screen"
    press "$wizard" Return

    say "setup wizard: readiness checks, with the stand-in netsh"
    await "the Windows Firewall line in green" "$reaction_limit" firewall_line_green "$wizard"
    shot "$wizard" wizard-checks
    press "$wizard" Return
    await_window_gone "$wizard_title"
}

step_stored_credential() {
    say "the credential in Wine's Credential Manager"
    local record expected
    record=$(stored_credential)
    # CRED_TYPE_GENERIC is 1, CRED_PERSIST_LOCAL_MACHINE 2.
    expected=$(printf '%s\n' Type=1 Flags=0 "TargetName=$TESSALINE_CREDENTIAL_TARGET" \
        'Comment=(null)' CredentialBlobSize=32 Persist=2 AttributeCount=0 'Attributes=(null)' \
        'TargetAlias=(null)' "UserName=$user_name")
    [ "$(grep -v '^CredentialBlob=' <<<"$record")" = "$expected" ] ||
        fail "the stored credential differs: $record"
    # The password's own bytes: 32 URL-safe ASCII characters, no NUL.
    local password
    password=$(sed -n 's/^CredentialBlob=//p' <<<"$record")
    [[ "$password" =~ ^[A-Za-z0-9_-]{32}$ ]] ||
        fail "the stored password is not 32 URL-safe ASCII characters: $password"
    first_credential=$record
}

step_host_took_setup() {
    say "the host took the name and the screen"
    await "the host's configuration to hold the name" "$reaction_limit" host_config_holds_setup
}

host_config_holds_setup() {
    local config
    config=$(host_config)
    echo "$config"
    grep -qF "\"tessaline_name\":\"$workstation_name\"" <<<"$config" &&
        grep -qE '"output_name":"[^"]+"' <<<"$config"
}

step_ready() {
    say "main window: Ready, with the workstation's name"
    local window
    window=$(await_window "$main_title")
    # The wizard's last check had an answer from the host, which the main
    # window shares: this is Ready, not the first check.
    await "the status Ready" "$reaction_limit" main_window_ready "$window"
    status_row "$window" "$ready_row"
    shot "$window" main-ready
    await "the name \"$workstation_name\" to show" "$reaction_limit" \
        shown_name_is "$window" "$workstation_name"
}

# The user selects the name with three clicks and copies it; the name row is
# the one above the status dot.
shown_name_is() {
    local window=$1 left top width height
    snapshot "$window" "$work_dir/name.png"
    read -r left top width height < <(ready_dot "$work_dir/name.png") || return 1
    xdotool mousemove --window "$window" $((left + 200)) $((top - 36)) click --repeat 3 --delay 60 1
    press "$window" ctrl+c
    [ "$(wine "$probe_program" clipboard 2>/dev/null | tr -d '\r')" = "$2" ]
}

step_approve() {
    say "a device asks to connect"
    host_command "connect $device_name"
    await_host "asks to connect (code"
    local prompt
    prompt=$(await_window "$prompt_title")
    shot "$prompt" approval-prompt

    say "Allow, with Remember this device"
    allow_remembered "$prompt" "$device_name"
    await_window_gone "$prompt_title"
}

step_quit_from_tray() {
    say "quit from the tray"
    local menu
    await "the tray menu" "$reaction_limit" tray_menu_opened
    menu=$(tray_menu)
    press "$menu" Up Return
    await_clean_exit
}

step_second_start() {
    say "second start: the stored credential, no new registration"
    # The device has left: the workstation is idle again.
    host_command stop-sharing
    await_host 'Sharing stopped'
    host_mark_now
    start_windows_application
    local window
    window=$(await_window "$main_title" "$startup_limit")
    await "the status Ready as before" "$startup_limit" status_row_is_ready "$window"
    window_shown "$wizard_title" && fail "the setup wizard showed again"
    host_said 'API credentials registered' && fail "the application registered again"
    [ "$(stored_credential)" = "$first_credential" ] || fail "the stored credential changed"
}

# --- pictures for the README -----------------------------------------------

save_docs() {
    [ "$docs" = yes ] || return 0
    local name
    for name in wizard-welcome main-ready approval-prompt; do
        convert "$shots_dir/$name.png" -strip -define png:compression-level=9 \
            "$repo_root/docs/windows-$name.png"
    done
    say "README pictures saved in $repo_root/docs"
}

# --- run -------------------------------------------------------------------

on_failure() {
    import -window root "$shots_dir/failure.png" 2>/dev/null
    echo "--- pictures in $shots_dir" >&2
    stop_wine
}

main() {
    parse_options "$@"
    enter_private_session "$0" "$@"
    unset DISPLAY
    [ -n "$shots_dir" ] || shots_dir=$(mktemp -d /tmp/korvanta-e2e-shots.XXXXXX)
    mkdir -p "$shots_dir"
    shots_dir=$(realpath "$shots_dir")
    # Pictures of an earlier run would pass for this one's.
    rm -f "$shots_dir"/{wizard-welcome,wizard-checks,main-ready,approval-prompt,failure}.png
    prepare_network
    make_work_dir
    trap finish_session EXIT
    ready_row="$work_dir/ready-row.png"
    boot_wine
    start_desktop
    start_host
    await_wine
    start_windows_application

    step_wizard
    step_stored_credential
    step_host_took_setup
    step_ready
    step_approve
    step_quit_from_tray
    step_second_start
    step_quit_from_tray
    stop_host
    stop_wine
    save_docs
    say "end to end under Wine: every step passed in ${SECONDS}s; pictures in $shots_dir"
}

main "$@"
