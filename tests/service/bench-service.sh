#!/usr/bin/env bash
# Figures of the service under Wine, not a test: the delay from a host's exit
# to the next host start, and from a stop control to STOPPED with a host that
# ends at once on Ctrl+C.
#   tests/service/bench-service.sh [Windows build folder] [rounds]
build=$(realpath "${1:-build/windows}")
rounds=${2:-5}
source "$(dirname "$0")/wineservice.sh" bench "$build/KorvantaTessalineService.exe" \
    "$build/service_testhost.exe" "$build/service_probe.exe" "$build/tests/service/cases"
prepare_case
install_host

summarise() {
    sort -n | awk -v what="$1" '{ v[NR] = $1; sum += $1 }
        END { printf "%s: median %d ms, min %d, max %d, mean %.0f over %d\n",
              what, v[int((NR + 1) / 2)], v[1], v[NR], sum / NR, NR }'
}

set_behaviour "exit 0 200"
start_service >/dev/null
wait_for_log "started" $((rounds * 4 + 10))
until [ "$(grep -c "started" "$host_log")" -gt "$rounds" ]; do sleep 0.2; done
run_wine sc stop "$service_name" >/dev/null
wait_for_stopped 10000
# Each exit paired with the start that follows it.
awk '/exits 0/ { exited = $NF } /started/ && exited { sub("at=", "", exited);
     start = $NF; sub("at=", "", start); print start - exited; exited = "" }' "$host_log" |
    summarise "host exit to next host start"

set_behaviour "ctrlc"
for _ in $(seq "$rounds"); do
    start_service >/dev/null
    wait_for_log "started" 10
    probe stop-time "$service_name" 10000 | sed -n 's/^stop-ms=//p'
done | summarise "stop control to STOPPED"
