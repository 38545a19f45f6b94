#!/usr/bin/env bash
# Runs a command on a virtual X display with a session bus and its
# accessibility bus, as a screen reader's desktop has them, and a window
# manager (openbox, when installed) that gives the keyboard to the window
# shown, with Qt told to use that display and to tell readers of its changes. Fails when Qt's
# accessibility bridge reports an invalid object; gives the command's status
# otherwise. Skipped (77) without xvfb-run or dbus-run-session.
#   on_a_display.sh <command> [arguments...]
set -euo pipefail
for tool in xvfb-run dbus-run-session dbus-send; do
    command -v "$tool" >/dev/null || { echo "no $tool: skipped"; exit 77; }
done
log="$(mktemp)"
trap 'rm -f "$log"' EXIT
# The accessibility bus is started first, so that the program finds it.
status=0
xvfb-run -a -s "-screen 0 1366x768x24" dbus-run-session -- bash -c '
    dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus \
        org.a11y.Bus.GetAddress >/dev/null
    if command -v openbox >/dev/null; then
        openbox --sm-disable >/dev/null 2>&1 &
        manager=$!
        trap "kill $manager 2>/dev/null" EXIT
        sleep 0.5
    fi
    QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$@"
' on_a_display "$@" >"$log" 2>&1 || status=$?
cat "$log"
if grep -q "Accessible invalid" "$log"; then
    echo "the accessibility bridge met an invalid object"
    exit 1
fi
exit "$status"
