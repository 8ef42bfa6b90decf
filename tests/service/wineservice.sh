# Shared steps of the service's integration scripts under Wine. Source it with
# the case name and the three programs:
#   source wineservice.sh <case> <service.exe> <testhost.exe> <probe.exe> <work folder>
# Each case gets a Wine prefix of its own, and an install folder with a blank
# in its path: <install>/KorvantaTessalineCore.exe beside <install>/service/.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../wine/environment.sh"

readonly service_name=KorvantaTessalineService
readonly case_name=$1 service_exe=$2 testhost_exe=$3 probe_exe=$4
readonly case_dir=$5/$case_name
readonly install_dir="$case_dir/Program Files/Korvanta"
readonly host_path="$install_dir/KorvantaTessalineCore.exe"
readonly behaviour_file="$install_dir/testhost-behaviour.txt"
readonly output_file="$case_dir/wine-output.txt"

use_wine_prefix "$case_dir/prefix"
unset DISPLAY
host_log="$WINEPREFIX/drive_c/users/$(id -un)/Temp/korvanta-tessaline-service.log"

say() { printf '%s: %s\n' "$case_name" "$*"; }

# Reports on stderr, which also leaves a command substitution.
fail() {
    {
        say "FAILED: $*"
        if [ -f "$host_log" ]; then
            say "host log:"
            sed 's/^/    /' "$host_log"
        fi
    } >&2
    exit 1
}

# Wine's own processes, started on demand, inherit the standard handles, so
# every Wine command writes to a file and never to a pipe of the caller's.
run_wine() {
    local status=0
    wine "$@" </dev/null >"$output_file" 2>&1 || status=$?
    tr -d '\r' <"$output_file"
    return $status
}

probe() { run_wine "$probe_exe" "$@"; }

# The first field of the probe's status line that starts with $1=.
status_field() {
    probe status "$service_name" | tr ' ' '\n' | sed -n "s/^$1=//p"
}

cleanup() {
    local status=$?
    wine sc delete "$service_name" </dev/null >/dev/null 2>&1 || true
    wineserver -k >/dev/null 2>&1 || true
    wineserver -w >/dev/null 2>&1 || true
    # Keep the case's files for a look when it failed.
    [ $status -eq 0 ] && rm -rf "$case_dir"
    return $status
}

set_behaviour() { printf '%s\n' "$1" >"$behaviour_file"; }

install_host() { cp "$testhost_exe" "$host_path"; }

prepare_case() {
    rm -rf "$case_dir"
    mkdir -p "$install_dir/service"
    cp "$service_exe" "$install_dir/service/KorvantaTessalineService.exe"
    trap cleanup EXIT
    boot_wine_prefix >/dev/null 2>&1
    keep_wine_server 60
    local windows_path
    windows_path=$(winepath -w "$install_dir/service/KorvantaTessalineService.exe" 2>/dev/null)
    run_wine sc create "$service_name" binPath= "\"$windows_path\"" >/dev/null ||
        fail "sc create"
}

# Starts the service and waits for its running report; prints the time of it.
start_service() {
    run_wine sc start "$service_name" >/dev/null || fail "sc start"
    probe wait "$service_name" 4 15000 | sed -n 's/^at=//p' || fail "never reached RUNNING"
}

wait_for_stopped() {
    probe wait "$service_name" 1 "$1" >/dev/null || fail "not STOPPED within $1 ms"
}

# Waits until the host log holds a line matching $1; gives up after $2 seconds.
wait_for_log() {
    local deadline=$((SECONDS + $2))
    until grep -q -- "$1" "$host_log" 2>/dev/null; do
        [ $SECONDS -lt "$deadline" ] || fail "no log line matching '$1' within $2 s"
        sleep 0.1
    done
}

# The process id and time of the first log line matching $1.
log_pid() { grep -m1 -- "$1" "$host_log" | cut -d' ' -f2; }
log_time() { grep -m1 -- "$1" "$host_log" | sed 's/.* at=//'; }

expect_equal() {
    [ "$2" = "$3" ] || fail "$1: expected '$3', got '$2'"
}

expect_between() {
    [ "$2" -ge "$3" ] && [ "$2" -le "$4" ] || fail "$1: $2 not within $3..$4"
}
