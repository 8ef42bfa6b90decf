#!/usr/bin/env bash
# A service that cannot open its log reports the error as its exit code.
# Without its host file the service stays running and tries again at every
# poll; the host's job ends a child inside it at the clean-up, while a child
# that broke away survives.
source "$(dirname "$0")/wineservice.sh" failures-and-job "$@"
prepare_case

# A folder in the log file's place cannot be opened for writing.
mkdir -p "$host_log"
run_wine sc start "$service_name" >/dev/null || true
wait_for_stopped 10000
expect_equal "exit code when the log cannot be opened" "$(status_field exit)" 5
expect_equal "controls after a failed start" "$(status_field controls)" 0x0
rmdir "$host_log"

set_behaviour "children"
start_service >/dev/null
sleep 7
expect_equal "state without the host file" "$(status_field state)" 4
[ -s "$host_log" ] && fail "something ran without the host file"

install_host
wait_for_log "started breakaway child" 10
in_job_child=$(grep -m1 "started in-job child" "$host_log" | sed 's/.*child \([0-9]*\) .*/\1/')
breakaway_child=$(grep -m1 "started breakaway child" "$host_log" | sed 's/.*child \([0-9]*\) .*/\1/')
[ -n "$in_job_child" ] || fail "the host could not start its child inside the job"
expect_equal "in-job child before the stop" "$(probe alive "$in_job_child")" alive

run_wine sc stop "$service_name" >/dev/null || fail "sc stop"
wait_for_stopped 10000
for _ in $(seq 20); do
    [ "$(probe alive "$in_job_child")" = gone ] && break
    sleep 0.1
done
expect_equal "in-job child after the clean-up" "$(probe alive "$in_job_child")" gone
expect_equal "breakaway child after the clean-up" "$(probe alive "$breakaway_child")" alive
say "passed"
