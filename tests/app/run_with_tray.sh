#!/bin/bash
# Runs a test program on the X server of xvfb-run with a notification area, so
# that Qt shows tray balloons as it does on a desktop.
set -u
trayer --SetDockType true --expand false --width 10 >/dev/null 2>&1 &
tray=$!
TESSALINE_EXPECT_TRAY=1 QT_QPA_PLATFORM=xcb "$@"
status=$?
kill "$tray"
exit $status
