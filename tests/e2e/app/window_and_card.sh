#!/bin/bash
# kestry-mouse --simulate on Xvfb + openbox: a 1280 x 780 window titled
# "Kestry Mouse" centred in the work area; a click on the simulated mouse's
# card shows the device pages on the keys tab.
set -eu
program=$1
out=$2
. "$(dirname "$0")/../platform_demo/x_session.sh"
. "$(dirname "$0")/program_session.sh"
need Xvfb xdotool openbox convert
mkdir -p "$out"
log=$out/window-and-card.log
start_desktop
mark
start_program "$log" --simulate
main_window
[ "$WIDTH" -eq 1280 ] && [ "$HEIGHT" -eq 780 ] || { echo "FAIL: the window is ${WIDTH}x${HEIGHT}"; exit 1; }
echo "ok: 1280 x 780"
[ "$X" -eq 320 ] && [ "$Y" -eq 150 ] || { echo "FAIL: the window is at ($X, $Y), not centred"; exit 1; }
echo "ok: centred at ($X, $Y)"

# The card appears once the device worker has found the mouse.
settled "km: refresh pages"
shot device-list
mark
click_at 640 400
settled "km: dev_type 11: 102"
shot device-pages
# The keys tab is selected: the marker at the left edge of its row has the highlight colour.
expect_pixel "$out/device-pages.png" $((X + 2)) $((Y + 210)) 200 255 40 120 0 60 "the selected keys tab"
