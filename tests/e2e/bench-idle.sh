#!/usr/bin/env bash
# Figures of the application left idle against the stand-in host: the setup is
# completed first, then the program only polls. Prints the CPU time it used,
# its peak resident memory and the TLS handshakes that the host counted.
#
#   bench-idle.sh [--app PATH] [--host PATH] [--seconds N] [--isolated-network]
#                 [--session-keyring]
#
#   --seconds N   length of the idle period (default 300)
#   other options as for run-e2e.sh
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

idle_seconds=300

parse_options() {
    parse_shared_options "$@"
    set -- "${rest[@]}"
    while [ $# -gt 0 ]; do
        case $1 in
            --seconds) idle_seconds=$2; shift ;;
            *) fail "unknown option $1" ;;
        esac
        shift
    done
}

# Every page keeps what it proposes: local access, the default name, the first
# screen, then Finish.
complete_setup() {
    local wizard
    wizard=$(await_window 'Set up Korvanta Tessaline PC' "$startup_limit")
    await_host 'API credentials registered' "$startup_limit"
    sleep 1
    press "$wizard" Return
    press "$wizard" Return
    press "$wizard" Return
    sleep 1
    press "$wizard" Return
    await_window_gone 'Set up Korvanta Tessaline PC'
}

# User plus system time of the application so far, in clock ticks.
cpu_ticks() {
    awk '{ print $14 + $15 }' "/proc/$app_pid/stat"
}

peak_rss_kib() {
    awk '/^VmHWM:/ { print $2 }' "/proc/$app_pid/status"
}

# Connections that the application keeps open to the host's port.
open_connections() {
    ss -tnpH state established '( dport = :47990 )' | grep -c "pid=$app_pid," || true
}

handshakes() {
    host_status | sed -n 's/.*TLS handshakes: \([0-9]*\).*/\1/p' | tail -n 1
}

main() {
    parse_options "$@"
    enter_private_session "$0" "$@"
    start_session
    start_application
    complete_setup
    sleep 5 # the poll after the setup and the first answers settle

    local ticks_per_second ticks_before handshakes_before
    ticks_per_second=$(getconf CLK_TCK)
    ticks_before=$(cpu_ticks)
    handshakes_before=$(handshakes)
    say "idle for $idle_seconds s"
    sleep "$idle_seconds"
    application_running || fail "the application ended while idle"

    local ticks_after handshakes_after
    ticks_after=$(cpu_ticks)
    handshakes_after=$(handshakes)
    printf 'idle period:                %d s (about %d polls of 4 requests)\n' \
        "$idle_seconds" $((idle_seconds * 10 / 25))
    printf 'CPU time while idle:        %s s\n' \
        "$(awk -v t=$((ticks_after - ticks_before)) -v hz="$ticks_per_second" 'BEGIN { printf "%.2f", t / hz }')"
    printf 'CPU time since start:       %s s\n' \
        "$(awk -v t="$ticks_after" -v hz="$ticks_per_second" 'BEGIN { printf "%.2f", t / hz }')"
    printf 'peak resident memory:       %s KiB (VmHWM)\n' "$(peak_rss_kib)"
    printf 'TLS handshakes while idle:  %d\n' $((handshakes_after - handshakes_before))
    printf 'TLS handshakes since start: %d\n' "$handshakes_after"
    printf 'connections kept open:      %d\n' "$(open_connections)"
}

main "$@"
