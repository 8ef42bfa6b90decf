#!/usr/bin/env bash
# The service under Wine's service control manager: the host's start after the
# running report, its log, its restart, the stop by Ctrl+C, the emptied log at
# the next start and the service's end on the host's exit code 1115.
source "$(dirname "$0")/wineservice.sh" lifecycle "$@"
prepare_case
install_host

set_behaviour "exit 0 1000"
running_at=$(start_service)
expect_equal "controls accepted while running" "$(status_field controls)" 0x181

wait_for_log "started with behaviour exit" 10
first_start=$(log_time "started with behaviour exit")
expect_between "host start after the running report (ms)" $((first_start - running_at)) 2000 6000
grep -q "says hello on stderr" "$host_log" || fail "the host's stderr is not in the log"

first_pid=$(log_pid "started with behaviour exit")
wait_for_log "exits 0" 5
set_behaviour "ctrlc"
wait_for_log "started with behaviour ctrlc" 10
restart_delay=$(($(log_time "started with behaviour ctrlc") - $(log_time "exits 0")))
expect_between "restart after the host's exit (ms)" "$restart_delay" 2900 6000
grep -q "host $first_pid exits 0" "$host_log" || fail "the first launch's output was lost"

second_pid=$(log_pid "started with behaviour ctrlc")
run_wine sc stop "$service_name" >/dev/null || fail "sc stop"
wait_for_stopped 10000
grep -q "host $second_pid got ctrl-c, exiting 0" "$host_log" || fail "no Ctrl+C reached the host"
expect_equal "exit code after a stop" "$(status_field exit)" 0
expect_equal "controls after a stop" "$(status_field controls)" 0x0
expect_equal "wait hint after a stop" "$(status_field waithint)" 30000

set_behaviour "exit 1115 200"
start_service >/dev/null
wait_for_stopped 10000
grep -q "host $first_pid" "$host_log" && fail "the log was not emptied at the service's start"
grep -q "exits 1115" "$host_log" || fail "the host with exit code 1115 did not run"
expect_equal "exit code after the host's 1115" "$(status_field exit)" 0
expect_equal "controls after the host's 1115" "$(status_field controls)" 0x181
expect_equal "wait hint after the host's 1115" "$(status_field waithint)" 0
say "passed"
