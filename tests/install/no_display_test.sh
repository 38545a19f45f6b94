#!/usr/bin/env bash
# Usage: no_display_test.sh PROGRAM
# The program started without a display it can reach, DISPLAY unset and
# DISPLAY naming a display no server serves: each ends with status 1 and
# exactly one line on standard error, which says there is no display and how
# to get one, and nothing on standard output.
set -uo pipefail
program="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
mkdir -m 700 runtime
failed=0

free_display=""
for n in $(seq 90 300); do
    if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then
        free_display=":$n"
        break
    fi
done
[ -n "$free_display" ] || { echo "FAIL: no free display number"; exit 1; }

for display in "" "$free_display"; do
    case_name="DISPLAY=${display:-(unset)}"
    environment=(PATH=/usr/bin:/bin HOME="$work" XDG_RUNTIME_DIR="$work/runtime")
    [ -n "$display" ] && environment+=(DISPLAY="$display")
    env -i "${environment[@]}" "$program" >out.txt 2>err.txt
    status=$?
    echo "$case_name: status $status, standard error: $(cat err.txt)"
    problem=""
    [ "$status" -eq 1 ] || problem="ends with status $status, not 1"
    [ -s out.txt ] && problem="writes to standard output: $(cat out.txt)"
    [ "$(wc -l <err.txt)" -eq 1 ] || problem="writes $(wc -l <err.txt) lines to standard error, not one"
    grep -q "no display" err.txt && grep -q "xvfb-run" err.txt ||
        problem="does not say there is no display and how to get one"
    if [ -n "$problem" ]; then
        echo "FAIL: $case_name: the program $problem"
        failed=1
    fi
done
exit "$failed"
