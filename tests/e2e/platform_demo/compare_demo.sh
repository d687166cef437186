#!/bin/sh
# Draws the demo headless, shows it on Xvfb through the SDL display, takes an
# X screenshot and compares the two within a tolerance.
# Exit 77 (skipped) when Xvfb, xdotool or ImageMagick is missing.
set -eu
demo="$1"
out="$2"
. "$(dirname "$0")/x_session.sh"
need Xvfb xdotool import compare convert
mkdir -p "$out"
rm -f "$out/headless.png" "$out/screen.png" "$out/window.png"

"$demo" --headless --screenshot "$out/headless.png"

# No window manager: the window sits where it asks to be, at (0, 0).
start_x 1024x768
"$demo" --exit-after 10000 &
keep_pid $!
wait_window "Kestry platform demo" >/dev/null

# Pixels that differ by more than 8 % in any channel (the caret may blink).
# The first frame may come late on a loaded machine: look again for a few seconds.
tries=0
while :; do
    import -window root "$out/screen.png"
    convert "$out/screen.png" -crop 640x400+0+0 +repage "$out/window.png"
    diff=$(compare -metric AE -fuzz 8% "$out/headless.png" "$out/window.png" null: 2>&1 || true)
    diff=${diff%% *}
    [ "$diff" -le 2560 ] 2>/dev/null && break
    tries=$((tries + 1))
    [ "$tries" -ge 30 ] && break
    sleep 0.1
done
echo "differing pixels: $diff of 256000"
[ "$diff" -le 2560 ]
