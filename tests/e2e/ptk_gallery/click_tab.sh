#!/bin/sh
# Shows the gallery's tabs page on Xvfb, clicks the fourth tab of the tab
# column with xdotool and checks from the gallery's notification lines that
# the click selected it (code 1 with its index, the selection moved), then
# that a click on the selected tab again reports nothing.
# Exit 77 (skipped) when Xvfb or xdotool is missing.
set -eu
gallery="$1"
out="$2"
. "$(dirname "$0")/../platform_demo/x_session.sh"
. "$(dirname "$0")/gallery_session.sh"
need Xvfb xdotool
mkdir -p "$out"
log="$out/tabs-clicks.log"
start_gallery "$gallery" tabs "$log"

# The page starts with the second tab selected.
wait_line "tab index=1 selected=1"

# The fourth tab: items 60 pixels high, 61 apart, from client y 50.
cx=$((X + 100))
cy=$((Y + 50 + 3 * 61 + 30))
xdotool mousemove "$cx" "$cy"
sleep 0.2
xdotool click 1
wait_line "notify id=48 code=1 w=3 l=0"
wait_line "tab index=3 selected=3"

# The selected tab clicked again: no second notification.
sleep 0.6  # not a double click
xdotool click 1
sleep 0.5
count=$(grep -c "notify id=48 code=1 w=3" "$log")
[ "$count" -eq 1 ] || { echo "FAIL: the selected tab notified again ($count)"; cat "$log"; exit 1; }
echo "ok: no notification for the selected tab"
