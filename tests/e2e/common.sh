# Shared by run-e2e.sh and bench-idle.sh: a private desktop (Xvfb with a
# notification area), a private keyring, the stand-in host fed through a FIFO,
# the application, and helpers that look at and drive windows as a user would.
# Sourced, not run; the caller sets -euo pipefail.

repo_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
app_program="$repo_root/build/native/app/KorvantaTessaline"
host_program="$repo_root/build/native/host/KorvantaTessalineCore"
work_dir=""
isolate=no
own_keyring=yes
started_pids=()
app_pid=""
host_pid=""
host_mark=0
# Limits of the waits, met by a machine that is busy with a parallel build:
# for a program to start, and for a program to react to a step.
readonly startup_limit=60 reaction_limit=30

# The titles of the application's windows, and the colours of its style
# sheets that the checks of both runs look for.
readonly main_title='Korvanta Tessaline PC'
readonly wizard_title='Set up Korvanta Tessaline PC'
readonly prompt_title='Approve device'
readonly settings_title='IT settings'
readonly neutral_dot='#3A4F63' ready_green='#19713E' primary_blue='#176CB4'

say() { printf '==> %s\n' "$*"; }

fail() {
    printf 'FAIL: %s\n' "$*" >&2
    exit 1
}

# --- options ---------------------------------------------------------------

# Takes the options that both scripts know; the others are left in "rest".
parse_shared_options() {
    rest=()
    while [ $# -gt 0 ]; do
        case $1 in
            --app) app_program=$2; shift ;;
            --host) host_program=$2; shift ;;
            --isolated-network) isolate=yes ;;
            --session-keyring) own_keyring=no ;;
            *) rest+=("$1") ;;
        esac
        shift
    done
    [ -x "$app_program" ] || fail "no application at $app_program (build first, or --app)"
    [ -x "$host_program" ] || fail "no host at $host_program (build first, or --host)"
    app_program=$(realpath "$app_program")
    host_program=$(realpath "$host_program")
}

# --- private session -------------------------------------------------------

# Runs the calling script again inside a private network namespace (when asked
# and possible) and with a keyring of its own, so nothing touches the machine's
# own port 47990, keyring or settings. E2E_INSIDE marks the second run.
enter_private_session() {
    [ -n "${E2E_INSIDE:-}" ] && return 0
    [ "$isolate" = no ] && [ "$own_keyring" = no ] && return 0
    export E2E_INSIDE=1
    local wrap=()
    if [ "$isolate" = yes ]; then
        [ "$(id -u)" -eq 0 ] || fail "--isolated-network needs root (unshare -n)"
        wrap=(unshare -n)
    fi
    [ "$own_keyring" = no ] || wrap+=("$repo_root/tests/run_with_keyring.sh")
    exec "${wrap[@]}" "$@"
}

# Inside a new network namespace only the loopback exists; a veth pair with a
# private IPv4 address gives the setup wizard a clinic network to find.
prepare_network() {
    [ "$isolate" = yes ] || return 0
    ip link set lo up
    ip link add e2e0 type veth peer name e2e1
    ip addr add 192.168.77.10/24 dev e2e0
    ip link set e2e0 up
}

make_work_dir() {
    work_dir=$(mktemp -d /tmp/korvanta-e2e.XXXXXX)
    mkdir -p "$work_dir/home" "$work_dir/xdg-config" "$work_dir/runtime" "$work_dir/config"
    chmod 700 "$work_dir/runtime"
    export HOME="$work_dir/home"
    export XDG_CONFIG_HOME="$work_dir/xdg-config"
    export XDG_RUNTIME_DIR="$work_dir/runtime"
    export TESSALINE_CONFIG_DIR="$work_dir/config"
    export TESSALINE_CREDENTIAL_TARGET="KorvantaTessaline/e2e-$$-$RANDOM"
}

start_background() {
    local log=$1
    shift
    "$@" >"$log" 2>&1 &
    started_pids+=($!)
}

# The X server admits only clients with its cookie: a program of another run
# that takes this display for its own must not draw over the windows looked at.
start_desktop() {
    local display_file="$work_dir/display" cookie
    cookie=$(mcookie)
    touch "$work_dir/server-auth" "$work_dir/Xauthority"
    xauth -q -f "$work_dir/server-auth" add :0 MIT-MAGIC-COOKIE-1 "$cookie"
    Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -auth "$work_dir/server-auth" \
        3>"$display_file" >"$work_dir/xvfb.log" 2>&1 &
    started_pids+=($!)
    await "the X server" "$startup_limit" test -s "$display_file"
    export DISPLAY=":$(cat "$display_file")" XAUTHORITY="$work_dir/Xauthority"
    xauth -q add "$DISPLAY" MIT-MAGIC-COOKIE-1 "$cookie"
    await "the X server to answer on $DISPLAY" "$startup_limit" xdotool getdisplaygeometry
    start_background "$work_dir/trayer.log" \
        trayer --edge bottom --align right --widthtype request --height 32
    await "the notification area" "$startup_limit" xdotool search --onlyvisible --classname panel
}

# Everything up to a serving host. On leaving, a failed run shows the end of
# the logs (after the script's own on_failure), and all that was started ends.
start_session() {
    prepare_network
    make_work_dir
    trap finish_session EXIT
    start_desktop
    start_host
}

on_failure() { :; }

finish_session() {
    local status=$?
    trap - EXIT
    if [ "$status" -ne 0 ] && [ -n "$work_dir" ]; then
        on_failure || true
        show_log "host console" "$work_dir/host.out"
        show_log "application output" "$work_dir/app.log"
        echo "--- logs kept in $work_dir" >&2
    fi
    stop_started
    [ "$status" -eq 0 ] && rm -rf "$work_dir"
    exit "$status"
}

# The last lines of a program's output, or a sanitizer's report in it from
# its first line, where the fault is named.
show_log() {
    local title=$1 log=$2 report='^==[0-9]+==ERROR: |: runtime error: '
    if grep -qE "$report" "$log" 2>/dev/null; then
        echo "--- $title (sanitizer report)" >&2
        sed -nE "/$report/,\$p" "$log" | head -n 60 >&2
    else
        echo "--- $title (last lines)" >&2
        tail -n 25 "$log" >&2 2>/dev/null || true
    fi
}

stop_started() {
    local pid
    for ((i = ${#started_pids[@]} - 1; i >= 0; i--)); do
        pid=${started_pids[i]}
        kill "$pid" 2>/dev/null || true
    done
    # A process that ignores the request must not hold the run until its time-out.
    local reaper
    for pid in "${started_pids[@]}"; do
        (sleep 5 && kill -KILL "$pid") >/dev/null 2>&1 &
        reaper=$!
        wait "$pid" 2>/dev/null || true
        kill "$reaper" 2>/dev/null || true
        wait "$reaper" 2>/dev/null || true
    done
    started_pids=()
}

# --- waiting ---------------------------------------------------------------

# await DESCRIPTION SECONDS COMMAND...: retries the command every 0.2 s. On
# time-out it shows what the last try printed and the windows on screen; the
# host's and the application's last lines follow when the run ends.
await() {
    local what=$1 seconds=$2
    shift 2
    # One file for each depth, as a check may wait in turn.
    local deadline=$((SECONDS + seconds)) last="$work_dir/await-${#FUNCNAME[@]}.out"
    local ended
    until "$@" >"$last" 2>&1; do
        ended=$(ended_program)
        if [ -n "$ended" ] || [ $SECONDS -ge $deadline ]; then
            show_wait "$last"
            [ -z "$ended" ] || fail "the $ended ended while waiting for $what"
            fail "timed out after ${seconds}s waiting for $what"
        fi
        sleep 0.2
    done
}

# A program that ended unasked makes any wait hopeless.
ended_program() {
    if [ -n "$app_pid" ] && ! kill -0 "$app_pid" 2>/dev/null; then
        echo application
    elif [ -n "$host_pid" ] && ! kill -0 "$host_pid" 2>/dev/null; then
        echo host
    fi
}

show_wait() {
    echo "--- last output of the check" >&2
    if [ -s "$1" ]; then tail -n 15 "$1" >&2; else echo "(none)" >&2; fi
    [ -n "${DISPLAY:-}" ] || return 0
    echo "--- visible windows" >&2
    local id
    for id in $(timeout 10 xdotool search --onlyvisible --name '' 2>/dev/null); do
        window_geometry "$id" 2>/dev/null || continue
        printf '%s %sx%s+%s+%s "%s"\n' "$id" "$WIDTH" "$HEIGHT" "$X" "$Y" \
            "$(xdotool getwindowname "$id" 2>/dev/null)" >&2
    done
}

# --- the stand-in host -----------------------------------------------------

# The FIFO stays open for writing on descriptor 7, so the host never sees the
# end of its input and takes commands for the whole run.
start_host() {
    mkfifo "$work_dir/host.in"
    exec 7<>"$work_dir/host.in"
    "$host_program" <"$work_dir/host.in" >"$work_dir/host.out" 2>&1 &
    host_pid=$!
    started_pids+=("$host_pid")
    await "the host to serve" "$startup_limit" \
        grep -q '^Serving https://127.0.0.1:47990' "$work_dir/host.out"
}

host_command() {
    host_mark_now
    printf '%s\n' "$*" >&7
}

# Lines after the mark are the answers to what happened since.
host_mark_now() {
    host_mark=$(wc -l <"$work_dir/host.out")
}

host_said() {
    tail -n +"$((host_mark + 1))" "$work_dir/host.out" | grep -q -- "$1"
}

await_host() {
    await "the host to report \"$1\"" "${2:-$reaction_limit}" host_said "$1"
}

# The host's own answer to "status", after the mark.
host_status() {
    host_command status
    await_host '^Sharing '
    tail -n +"$((host_mark + 1))" "$work_dir/host.out"
}

# Ends the host with Ctrl+C, as the service does, and checks that it ends cleanly.
stop_host() {
    [ -n "$host_pid" ] || return 0
    kill -INT "$host_pid"
    local status=0
    wait "$host_pid" || status=$?
    host_pid=""
    [ "$status" -eq 0 ] || fail "the host ended with $status after Ctrl+C"
}

# --- the application -------------------------------------------------------

start_application() {
    "$app_program" >"$work_dir/app.log" 2>&1 &
    app_pid=$!
    started_pids+=("$app_pid")
}

application_running() {
    kill -0 "$app_pid" 2>/dev/null
}

application_stopped() {
    ! application_running
}

# Waits for the application to end by itself, which it must do with exit code 0.
await_clean_exit() {
    local status=0
    await "the application to exit" "$reaction_limit" application_stopped
    wait "$app_pid" || status=$?
    app_pid=""
    [ "$status" -eq 0 ] || fail "the application ended with $status"
}

# --- windows ---------------------------------------------------------------

# Visible top-level windows of the application whose title is exactly TITLE
# and that are wider than the tray icon (which carries the same title).
visible_windows() {
    local title=$1 id
    for id in $(xdotool search --onlyvisible --name "^${title}\$" 2>/dev/null); do
        window_geometry "$id"
        [ "$WIDTH" -gt 64 ] && echo "$id"
    done
    return 0
}

window_shown() {
    [ -n "$(visible_windows "$1")" ]
}

window_hidden() {
    ! window_shown "$1"
}

await_window() {
    await "the window \"$1\"" "${2:-$reaction_limit}" window_shown "$1"
    visible_windows "$1" | tail -n 1
}

await_window_gone() {
    await "the window \"$1\" to close" "${2:-$reaction_limit}" window_hidden "$1"
}

# Sets X, Y, WIDTH and HEIGHT of a window.
window_geometry() {
    eval "$(xdotool getwindowgeometry --shell "$1")"
}

# The application's visible windows, whatever their title (every window of
# the application carries its name when it has no title of its own).
application_windows() {
    xdotool search --onlyvisible --classname KorvantaTessaline 2>/dev/null || true
}

# Desktop notices are the application's windows of the notice's fixed width.
notice_windows() {
    local id
    for id in $(application_windows); do
        window_geometry "$id"
        [ "$WIDTH" -eq 360 ] && echo "$id"
    done
    return 0
}

# The tray icon is the application's window embedded in trayer's panel.
tray_icon() {
    local id
    for id in $(xdotool search --classname KorvantaTessaline 2>/dev/null); do
        window_geometry "$id"
        [ "$WIDTH" -le 64 ] && [ "$HEIGHT" -le 64 ] && [ "$WIDTH" -gt 1 ] && echo "$id" && return 0
    done
    return 1
}

focus_window() {
    xdotool windowfocus --sync "$1"
}

# press WINDOW KEY...: keys go to the window that has the keyboard focus.
press() {
    local window=$1
    shift
    focus_window "$window"
    xdotool key --delay 80 "$@"
    sleep 0.3
}

type_text() {
    focus_window "$1"
    xdotool type --delay 40 "$2"
}

# click WINDOW X Y [BUTTON]: a click at a point inside the window.
click() {
    xdotool mousemove --window "$1" "$2" "$3" click "${4:-1}"
    sleep 0.3
}

# Moves the pointer to an empty corner, so no hover colour spoils a look.
park_pointer() {
    xdotool mousemove 2 2
}

# --- pictures --------------------------------------------------------------

# snapshot WINDOW FILE: the window's own pixels, cropped to it.
# Limited in time: import waits for ever on a window that vanishes meanwhile,
# as when the application dies.
snapshot() {
    timeout "$reaction_limit" import -window "$1" "$2"
}

# Prints "X Y WIDTH HEIGHT" of the box around the pixels of one colour in a
# picture, optionally within a region "WxH+X+Y"; fails when there is none.
# Flat areas match exactly; a fuzz (COLOUR_FUZZ=2%) also takes in the
# anti-aliased pixels of text.
colour_box() {
    local picture=$1 colour=$2 region=${3:-} fuzz=${COLOUR_FUZZ:-0%}
    local crop=() box
    [ -n "$region" ] && crop=(-crop "$region" +repage)
    box=$(convert "$picture" "${crop[@]}" -alpha off -fuzz "$fuzz" -fill black +opaque "$colour" \
        -fill white -opaque "$colour" -format '%@' info: 2>/dev/null)
    [[ "$box" =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]] || return 1
    local width=${BASH_REMATCH[1]} height=${BASH_REMATCH[2]}
    local left=${BASH_REMATCH[3]} top=${BASH_REMATCH[4]}
    # A picture without the colour trims to a single pixel.
    [ "$width" -gt 1 ] || [ "$height" -gt 1 ] || return 1
    if [ -n "$region" ]; then
        [[ "$region" =~ \+([0-9]+)\+([0-9]+)$ ]]
        left=$((left + BASH_REMATCH[1]))
        top=$((top + BASH_REMATCH[2]))
    fi
    echo "$left $top $width $height"
}

has_colour() {
    colour_box "$@" >/dev/null
}

# Clicks the middle of the area of one colour in a window (a coloured button).
click_colour() {
    local window=$1 colour=$2 region=${3:-} picture="$work_dir/look.png"
    park_pointer
    snapshot "$window" "$picture"
    local left top width height
    read -r left top width height < <(colour_box "$picture" "$colour" "$region") ||
        fail "no area of colour $colour in window $window"
    click "$window" $((left + width / 2)) $((top + height / 2))
}

# --- the approval prompt ---------------------------------------------------

# allow_remembered PROMPT DEVICE: Allow, with "Remember this device". The host
# pairs the device for good, not for this session only, and it starts watching.
allow_remembered() {
    local prompt=$1 device=$2 listed
    # Deny has the focus; Tab reaches the check box, Allow only takes the pointer.
    press "$prompt" Tab space
    host_mark_now
    click_colour "$prompt" "$primary_blue"
    await_host "Device \"$device\" paired"
    await_host "Device \"$device\" started watching"
    listed=$(host_status | grep -F "$device") || fail "the host does not list the device"
    [[ "$listed" != *"this session only"* ]] || fail "the device was not remembered: $listed"
}
