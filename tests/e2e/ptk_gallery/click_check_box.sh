#!/bin/sh
# Shows the gallery's controls page on Xvfb, clicks its live check box with
# xdotool and checks from the gallery's notification lines that the click
# checked it, and that a second click unchecks it.
# Exit 77 (skipped) when Xvfb or xdotool is missing.
set -eu
gallery="$1"
out="$2"
. "$(dirname "$0")/../platform_demo/x_session.sh"
. "$(dirname "$0")/gallery_session.sh"
need Xvfb xdotool
mkdir -p "$out"
log="$out/controls-clicks.log"
start_gallery "$gallery" controls "$log"

# The live check box: first column, sixth row of the page (client 160, 312).
cx=$((X + 160))
cy=$((Y + 312))

xdotool mousemove "$cx" "$cy"
sleep 0.2
xdotool click 1
wait_line "notify id=301 code=2 w=0 l=0"
wait_line "check id=301 state=1"
sleep 0.6  # not a double click
xdotool click 1
wait_line "check id=301 state=0"
