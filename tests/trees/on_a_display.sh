#!/usr/bin/env bash
# Runs a test program's tests (a gtest filter) on a virtual X display with a
# session bus and its accessibility bus, as a screen reader's desktop has
# them, so that the program tells readers of its changes. Fails when Qt's
# accessibility bridge reports an invalid object. Skipped (77) without
# xvfb-run or dbus-run-session.
#   on_a_display.sh <test program> <gtest filter>
set -euo pipefail
program="$1"
filter="$2"
for tool in xvfb-run dbus-run-session dbus-send; do
    command -v "$tool" >/dev/null || { echo "no $tool: skipped"; exit 77; }
done
log="$(mktemp)"
trap 'rm -f "$log"' EXIT
# The accessibility bus is started first, so that the program finds it.
status=0
xvfb-run -a dbus-run-session -- bash -c '
    dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus \
        org.a11y.Bus.GetAddress >/dev/null
    QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$0" --gtest_filter="$1"
' "$program" "$filter" >"$log" 2>&1 || status=$?
cat "$log"
if grep -q "Accessible invalid" "$log"; then
    echo "the accessibility bridge met an invalid object"
    exit 1
fi
exit "$status"
