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

wait_log "km: refresh pages"
sleep 0.5
click_client 640 400 # the mouse's card
wait_log "km: dev_type 11: 102"
click_client 95 270 # the DPI tab (third row of the tab bar)
sleep 0.5
import -window root "$out/dpi-tab.png"
if grep -q "$report" "$log"; then
    echo "FAIL: the 500 Hz report was sent before the click"
    exit 1
fi
click_client 565 404 # the third report-rate item, 500 Hz
wait_log "$report"
