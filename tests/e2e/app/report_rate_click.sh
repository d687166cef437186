#!/bin/bash
# kestry-mouse --simulate --sim-log on Xvfb + openbox: with the mouse picked
# and the DPI tab open, a click on the 500 Hz report rate puts its setting
# command on the simulated wire.
set -eu
program=$1
out=$2
. "$(dirname "$0")/../platform_demo/x_session.sh"
. "$(dirname "$0")/program_session.sh"
need Xvfb xdotool openbox convert
mkdir -p "$out"
log=$out/report-rate-click.log
report="06 13 02 00 00 02 02"
start_desktop
start_program "$log" --simulate --sim-log
main_window

settled "km: refresh pages"
mark
click_at 640 400 # the mouse's card
settled "km: dev_type 11: 102"
mark
click_at 95 270 # the DPI tab (third row of the tab bar)
settled "km: tab 2"
shot dpi-tab
if grep -q "$report" "$log"; then
    echo "FAIL: the 500 Hz report was sent before the click"
    exit 1
fi
click_at 565 404 # the third report-rate item, 500 Hz
wait_log "$report"
