#!/usr/bin/env bash
# The program outside the service control manager: without arguments (and
# with a command line that is not the --terminate mode) it prints nothing and
# exits 0; --terminate with a process id that is no number fails with the
# error of attaching to a console.
source "$(dirname "$0")/wineservice.sh" command-line "$@"
prepare_case
service_copy="$install_dir/service/KorvantaTessalineService.exe"

# Each run outside the manager takes Wine about 10 s to give up: run them side by side.
run_alone() {
    local name=$1
    shift
    local status=0
    wine "$service_copy" "$@" </dev/null >"$case_dir/$name.out" 2>&1 || status=$?
    echo $status >"$case_dir/$name.status"
}
run_alone no-arguments &
run_alone terminate-alone --terminate &
run_alone terminate-abc --terminate abc &
wait

for name in no-arguments terminate-alone; do
    expect_equal "$name: exit status" "$(cat "$case_dir/$name.status")" 0
    expect_equal "$name: output" "$(cat "$case_dir/$name.out")" ""
done
[ "$(cat "$case_dir/terminate-abc.status")" -ne 0 ] || fail "--terminate abc reported success"
expect_equal "terminate-abc: output" "$(cat "$case_dir/terminate-abc.out")" ""
say "passed"
