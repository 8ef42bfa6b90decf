#!/usr/bin/env bash
# A host that ignores the Ctrl+C is ended by force with 1067 once the 20 s
# grace time has passed, and the service then stops.
source "$(dirname "$0")/wineservice.sh" grace "$@"
prepare_case
install_host
set_behaviour "ignore-ctrlc"
start_service >/dev/null
wait_for_log "started with behaviour ignore-ctrlc" 10
host_pid=$(log_pid "started with behaviour")

# The probe holds the host's process open to read its exit code after the end.
wine "$probe_exe" exitcode "$host_pid" 45000 </dev/null >"$case_dir/host-exit.txt" 2>&1 &
exit_reader=$!
sleep 1
stop_at=$(date +%s%3N)
run_wine sc stop "$service_name" >/dev/null || fail "sc stop"
wait_for_log "host $host_pid got ctrl-c, ignoring it" 5
wait_for_stopped 35000
stopped_after=$(($(date +%s%3N) - stop_at))
expect_between "stop with a host that ignores Ctrl+C (ms)" "$stopped_after" 19500 30000
wait "$exit_reader" || fail "could not read the host's exit code"
expect_equal "host's exit code" "$(tr -d '\r' <"$case_dir/host-exit.txt")" "exit=1067"
expect_equal "service's exit code" "$(status_field exit)" 0
say "passed"
