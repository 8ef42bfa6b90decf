#!/usr/bin/env bash
# Runs the real KorvantaTessaline against the real stand-in host on a private
# X server with a notification area, and drives it as a user would: setup
# wizard, denial and approval of devices, sharing, removal, stop, IT settings, restart,
# quit from the tray. Each step is checked by what can be observed (the host's
# console, the windows shown, the colours on screen) and photographed.
#
#   run-e2e.sh [--app PATH] [--host PATH] [--shots DIR] [--docs]
#              [--isolated-network] [--session-keyring]
#
#   --shots DIR          where the step pictures go (default: a new temporary folder)
#   --docs               also store the README pictures, cropped, in docs/
#   --isolated-network   run in a private network namespace (root), so port
#                        47990 of the machine stays free for other test runs
#   --session-keyring    use the caller's D-Bus session and keyring instead of
#                        a private one (for callers that already provide one)
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

shots_dir=""
docs=no
step_number=0
last_shot=""

# Colours of the product's style sheets that the checks look for.
readonly sharing_dot='#176CB4' paused_dot='#B86800'
readonly check_green='#17633A' check_amber='#8A4B00'
readonly disabled_primary='#A8BAC7' header_grey='#EAF1F5'
readonly field_border='#B8C8D2'
# What the user types and the device that asks to connect.
readonly first_name='Ultrasound Room 2' second_name='Ultrasound Room 3'
readonly device_name='Pixel 8 of Dr Aydin' stranger_name='Galaxy Tab'

parse_options() {
    parse_shared_options "$@"
    set -- "${rest[@]}"
    while [ $# -gt 0 ]; do
        case $1 in
            --shots) shots_dir=$2; shift ;;
            --docs) docs=yes ;;
            *) fail "unknown option $1" ;;
        esac
        shift
    done
}

# Numbered pictures keep the order of the steps; the last one is $last_shot.
shot() {
    local window=$1 name=$2
    step_number=$((step_number + 1))
    last_shot=$(printf '%s/%02d-%s.png' "$shots_dir" "$step_number" "$name")
    park_pointer
    snapshot "$window" "$last_shot"
}

# The status dot is the only 10-pixel disc at the left margin; its colour is
# the one that fills a run of pixels in the column through its middle.
status_colour_is() {
    local picture=$1 colour=$2
    [ "$(convert "$picture" -crop 1x90+31+90 +repage txt:- | grep -ci -- "$colour")" -ge 5 ]
}

await_status() {
    local colour=$1 what=$2 picture="$work_dir/status.png"
    look_at_main() {
        snapshot "$(main_window)" "$picture" && status_colour_is "$picture" "$colour"
    }
    await "the status \"$what\"" "$reaction_limit" look_at_main
}

main_window() {
    visible_windows "$main_title" | head -n 1
}

# The stop button is blue while sharing can be stopped, grey otherwise.
stop_button_colour_is() {
    local picture="$work_dir/buttons.png" window
    window=$(main_window)
    window_geometry "$window"
    snapshot "$window" "$picture"
    has_colour "$picture" "$1" "${WIDTH}x50+0+$((HEIGHT - 90))"
}

# --- steps -----------------------------------------------------------------

step_wizard() {
    say "setup wizard: local access"
    local wizard
    wizard=$(await_window "$wizard_title" "$startup_limit")
    await_host 'API credentials registered' "$startup_limit"
    await "\"Local access is ready.\" in green" "$startup_limit" wizard_shows_ready "$wizard"
    shot "$wizard" wizard-welcome
    press "$wizard" Return

    say "setup wizard: the workstation's name"
    press "$wizard" ctrl+a
    type_text "$wizard" "$first_name"
    shot "$wizard" wizard-name
    press "$wizard" Return

    say "setup wizard: the screen"
    sleep 2 # past the first refresh, so the preview shows this page
    shot "$wizard" wizard-display
    press "$wizard" Return

    say "setup wizard: readiness checks"
    await "the sharing service line in green" "$reaction_limit" wizard_check_green "$wizard"
    shot "$wizard" wizard-checks
    has_colour "$last_shot" "$check_amber" && say "(a readiness line is amber, as expected without netsh)"
    host_mark_now
    press "$wizard" Return
    await_window_gone "$wizard_title"
    grep -q '^completed=true' "$XDG_CONFIG_HOME/Korvanta Digital Solutions/Korvanta Tessaline PC.conf" ||
        fail "setup/completed was not stored"
    await "the host to take the workstation's name" "$reaction_limit" \
        host_config_has tessaline_name "\"$first_name\""
}

wizard_shows_ready() {
    snapshot "$1" "$work_dir/wizard.png" && has_colour "$work_dir/wizard.png" "$ready_green"
}

wizard_check_green() {
    snapshot "$1" "$work_dir/wizard.png" && has_colour "$work_dir/wizard.png" "$check_green"
}

# True when the host's configuration holds that value, given as JSON text.
host_config_has() {
    host_command config
    await_host '^{'
    tail -n +"$((host_mark + 1))" "$work_dir/host.out" | grep -qF "\"$1\":$2"
}

step_ready() {
    say "main window: Ready"
    await_window "$main_title" >/dev/null
    await_status "$neutral_dot" "Ready - waiting for a device"
    sleep 3 # past "Checking local service...", which has the same colour
    await_status "$neutral_dot" "Ready - waiting for a device"
    stop_button_colour_is "$disabled_primary" || fail "Stop sharing is not disabled while Ready"
    shot "$(main_window)" main-ready
}

step_deny_by_default() {
    say "an unknown device asks to connect: Return denies"
    host_command "connect $stranger_name"
    await_host "asks to connect (code"
    local prompt
    prompt=$(await_window "$prompt_title")
    # Deny is the default button: a hasty Return lets no one in.
    host_mark_now
    press "$prompt" Return
    await_host "Connection of \"$stranger_name\" denied"
    await_window_gone "$prompt_title"
    host_status | grep -qF "$stranger_name" && fail "the host lists the denied device"
    await_status "$neutral_dot" "Ready - waiting for a device"
}

step_approve() {
    say "a device asks to connect"
    host_command "connect $device_name"
    await_host "asks to connect (code"
    local code prompt
    code=$(tail -n +"$((host_mark + 1))" "$work_dir/host.out" | sed -n 's/.*(code \([0-9]*\)).*/\1/p')
    prompt=$(await_window "$prompt_title")
    window_geometry "$prompt"
    [ "$WIDTH" -eq 440 ] && [ "$HEIGHT" -eq 320 ] || fail "the prompt is ${WIDTH}x${HEIGHT}"
    shot "$prompt" approval-prompt
    say "the prompt for code $code is in $last_shot"

    say "Allow, with Remember this device"
    allow_remembered "$prompt" "$device_name"
    await_window_gone "$prompt_title"
}

step_sharing_hides_window() {
    say "sharing: the window hides itself with a desktop notice"
    await "the main window to hide" "$reaction_limit" window_hidden "$main_title"
    local notice
    await "the desktop notice" "$reaction_limit" notice_shown
    notice=$(notice_windows | head -n 1)
    shot "$notice" desktop-notice
    shot root screen-sharing-started >/dev/null
}

notice_shown() {
    [ -n "$(notice_windows)" ]
}

# Notices and tray balloons are the application's short windows. A click on
# the tray icon while a balloon shows counts as a click on the balloon (Qt's
# own balloons on X11), which brings the window forward instead of the menu.
no_popup_shown() {
    local id
    for id in $(application_windows); do
        window_geometry "$id"
        [ "$WIDTH" -gt 64 ] && [ "$HEIGHT" -lt 100 ] && return 1
    done
    return 0
}

step_restore_from_tray() {
    say "a click on the tray icon brings the window back"
    click "$(tray_icon)" 11 15
    await_window "$main_title" >/dev/null
    await_status "$sharing_dot" "Sharing - 1 device(s) watching"
    stop_button_colour_is "$primary_blue" || fail "Stop sharing is not enabled while sharing"
    shot "$(main_window)" main-sharing
}

step_remove_device() {
    say "remove the device"
    # Sharing must run, so that it goes on, paused, after the removal.
    if host_status | grep -q '^Sharing stopped'; then
        host_command start-sharing
        await_host 'Sharing started'
    fi
    local window attempt
    window=$(main_window)
    host_mark_now
    # The table is rebuilt with every poll, which drops the selection: a user
    # selects and clicks again when the poll came in between.
    for attempt in 1 2 3; do
        remove_first_device "$window"
        host_said "Device \"$device_name\" removed" && break
        sleep 1
        host_said "Device \"$device_name\" removed" && break
    done
    await_host "Device \"$device_name\" removed"
    await_status "$paused_dot" "Sharing paused - waiting for a device"
    shot "$window" main-paused
    host_status | grep -q "$device_name" && fail "the host still lists the device"
    return 0
}

# A click on the first row, just below the table's header, then on Remove
# above the header's right end. The pointer, not the keyboard: with the
# selection dropped by a poll, keys would reach other buttons.
remove_first_device() {
    local window=$1 picture="$work_dir/table.png" left top width height
    snapshot "$window" "$picture"
    read -r left top width height < <(colour_box "$picture" "$header_grey") ||
        fail "no devices table header found"
    click "$window" $((left + 40)) $((top + height + 15))
    click "$window" $((left + width - 50)) $((top - 32))
}

step_stop_sharing() {
    say "stop sharing"
    local window
    window=$(main_window)
    window_geometry "$window"
    host_mark_now
    click_colour "$window" "$primary_blue" "${WIDTH}x50+0+$((HEIGHT - 90))"
    await_host 'Sharing stopped'
    await_status "$neutral_dot" "Ready - waiting for a device"
    await "Stop sharing to be disabled" "$reaction_limit" \
        stop_button_colour_is "$disabled_primary"
    shot "$window" main-stopped
}

step_it_settings() {
    say "IT settings"
    local window dialog
    window=$(main_window)
    dialog=$(open_it_settings "$window")
    window_geometry "$dialog"
    [ "$WIDTH" -eq 600 ] && [ "$HEIGHT" -eq 570 ] || fail "the IT settings are ${WIDTH}x${HEIGHT}"
    # The dialog opens without being activated: a user clicks into the field.
    click_first_field "$dialog"
    press "$dialog" ctrl+a
    type_text "$dialog" "$second_name"
    shot "$dialog" settings-general
    press "$dialog" ctrl+Tab
    shot "$dialog" settings-advanced
    local advanced=$last_shot
    host_mark_now
    press "$dialog" Return
    await_window_gone "$settings_title"
    await "the host to take the new name" "$reaction_limit" \
        host_config_has tessaline_name "\"$second_name\""
    # Unchanged values go back as they were (the host keeps settings as text).
    host_config_has lan_encryption_mode '"1"' || fail "LAN encryption changed on save"
    host_config_has max_bitrate '"0"' || fail "the bitrate limit changed on save"
    sleep 3 # the next poll brings the name into the window
    shot "$window" main-renamed

    say "IT settings again: the saved values read back unchanged"
    dialog=$(open_it_settings "$window")
    click_first_field "$dialog"
    press "$dialog" ctrl+Tab
    shot "$dialog" settings-advanced-again
    local differing
    differing=$(compare -metric AE "$advanced" "$last_shot" null: 2>&1) || true
    [ "$differing" = 0 ] ||
        fail "the Advanced tab reads back differently after a save ($differing pixels differ)"
    press "$dialog" Escape
    await_window_gone "$settings_title"
}

# "IT settings..." is the blue link in the last row of the main window.
open_it_settings() {
    local window=$1
    window_geometry "$window"
    COLOUR_FUZZ=2% click_colour "$window" "$primary_blue" "${WIDTH}x36+0+$((HEIGHT - 45))"
    await_window "$settings_title"
}

# A click into the first input field, found by its border below the tabs.
click_first_field() {
    local window=$1 picture="$work_dir/dialog.png" column top
    window_geometry "$window"
    snapshot "$window" "$picture"
    column=$((WIDTH - 100))
    top=$(convert "$picture" -crop "1x$((HEIGHT - 110))+$column+110" +repage txt:- |
        grep -i -m 1 "$field_border" | sed 's/^0,\([0-9]*\):.*/\1/') || true
    [ -n "$top" ] || fail "no input field found in window $window"
    click "$window" "$column" $((110 + top + 17))
}

step_restart_sharing() {
    say "restart sharing from the tray menu"
    local menu
    await "the balloons to close" "$reaction_limit" no_popup_shown
    menu=$(open_tray_menu)
    shot_tray_menu "$menu"
    host_mark_now
    press "$menu" Down Down Down Return
    await_host 'Sharing restarted'
    # Ready re-armed the step to the background, so the window hides again.
    await "the main window to hide" "$reaction_limit" window_hidden "$main_title"
    await "the desktop notice" "$reaction_limit" notice_shown
    # The network layer resends a request whose connection closed unanswered;
    # one click must still restart the host once.
    local restarts
    restarts=$(tail -n +"$((host_mark + 1))" "$work_dir/host.out" | grep -c 'Sharing restarted')
    [ "$restarts" -eq 1 ] || fail "one restart asked for, the host restarted $restarts times"
}

# The menu is the window that the right click adds; balloons and notices
# that come and go meanwhile are lower than it.
open_tray_menu() {
    local before
    before=$(application_windows)
    click "$(tray_icon)" 11 15 3
    await "the tray menu" "$reaction_limit" tray_menu_since "$before"
    tray_menu_since "$before"
}

tray_menu_since() {
    local id
    for id in $(comm -13 <(sort <<<"$1") <(application_windows | sort)); do
        window_geometry "$id"
        [ "$HEIGHT" -ge 100 ] && echo "$id" && return 0
    done
    return 1
}

# The menu with the tray icon below it, cut from the whole screen.
shot_tray_menu() {
    shot root screen-tray-menu
    window_geometry "$1"
    convert "$last_shot" -crop "$((1280 - X + 12))x$((800 - Y + 12))+$((X - 12))+$((Y - 12))" +repage \
        "$shots_dir/tray-menu.png"
}

step_quit() {
    say "quit from the tray, with the window shown"
    local menu
    # The user lets the notices of the restart go first.
    await "the notices and balloons to close" "$reaction_limit" no_popup_shown
    # A shown window refuses to close, which must not keep the program alive.
    click "$(tray_icon)" 11 15
    await_window "$main_title" >/dev/null
    menu=$(open_tray_menu)
    press "$menu" Up Return
    await_clean_exit
    stop_host
}

# --- pictures for the README -----------------------------------------------

save_docs() {
    [ "$docs" = yes ] || return 0
    local docs_dir="$repo_root/docs" name file
    mkdir -p "$docs_dir"
    for name in wizard-welcome wizard-name wizard-display wizard-checks main-ready \
        approval-prompt desktop-notice main-sharing settings-general settings-advanced; do
        file=$(ls "$shots_dir"/[0-9][0-9]-"$name".png | head -n 1)
        convert "$file" -strip -define png:compression-level=9 "$docs_dir/$name.png"
    done
    convert "$shots_dir/tray-menu.png" -strip -define png:compression-level=9 \
        "$docs_dir/tray-menu.png"
    say "README pictures saved in $docs_dir"
}

# --- run -------------------------------------------------------------------

on_failure() {
    import -window root "$shots_dir/failure.png" 2>/dev/null
    echo "--- pictures in $shots_dir" >&2
}

main() {
    parse_options "$@"
    enter_private_session "$0" "$@"
    [ -n "$shots_dir" ] || shots_dir=$(mktemp -d /tmp/korvanta-e2e-shots.XXXXXX)
    mkdir -p "$shots_dir"
    shots_dir=$(realpath "$shots_dir")
    # Pictures of an earlier run would pass for this one's.
    rm -f "$shots_dir"/[0-9][0-9]-*.png "$shots_dir"/tray-menu.png "$shots_dir"/failure.png
    start_session
    # The workstation starts idle, as a real host does before any device.
    if host_status | grep -q '^Sharing running'; then
        host_command stop-sharing
    fi
    start_application

    step_wizard
    step_ready
    step_deny_by_default
    step_approve
    step_sharing_hides_window
    step_restore_from_tray
    step_remove_device
    step_stop_sharing
    step_it_settings
    step_restart_sharing
    step_quit
    save_docs
    say "end to end: every step passed; pictures in $shots_dir"
}

main "$@"
