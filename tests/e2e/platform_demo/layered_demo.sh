#!/bin/sh
# The demo's layered window on a red desktop: its transparent corners show the
# desktop and let clicks through to it.
#   layered_demo.sh DEMO OUT shape       no compositor: the window is cut to its
#                                        mostly opaque pixels; the translucent
#                                        band is drawn over the window's base
#                                        colour. Then xcompmgr starts, and the
#                                        window changes over to per-pixel alpha.
#   layered_demo.sh DEMO OUT composite   xcompmgr runs: the window has per-pixel
#                                        alpha; the band blends with the desktop
# Exit 77 (skipped) when a tool is missing. hsetroot paints the desktop:
# compositors draw the root from the pixmap it publishes, not from the plain
# background colour xsetroot sets.
set -eu
demo="$1"
out="$2"
mode="$3"
. "$(dirname "$0")/x_session.sh"
need Xvfb xdotool import convert hsetroot xcompmgr
mkdir -p "$out"
shot="$out/layered-$mode.png"
report="$out/layered-$mode.txt"
rm -f "$shot" "$report"

start_x 1024x768
hsetroot -solid '#ff0000' >/dev/null
start_compositor()
{
    xcompmgr &
    keep_pid $!
    # xcompmgr names its selection window before it takes the selection.
    timeout 5 xdotool search --sync --name '^xcompmgr$' >/dev/null
    sleep 0.2
}
[ "$mode" = composite ] && start_compositor
"$demo" --layered --report --exit-after 10000 >"$report" &
keep_pid $!
wait_window "Kestry platform demo" >/dev/null
# The first frame may take a moment on a loaded machine: wait for the body to be drawn.
tries=0
import -window root "$shot"
until [ "$(pixel "$shot" 320 200 | cut -d' ' -f1)" -ge 12 ] && [ "$(pixel "$shot" 320 200 | cut -d' ' -f1)" -le 28 ] || [ "$tries" -ge 50 ]; do
    sleep 0.1
    import -window root "$shot"
    tries=$((tries + 1))
done
# A press in a transparent corner, then one on the body.
xdotool mousemove 3 3 click 1
xdotool mousemove 300 150 click 1
tries=0
until grep -q "^press 300 150$" "$report" || [ "$tries" -ge 50 ]; do
    sleep 0.1
    tries=$((tries + 1))
done

status=0
expect_pixel "$shot" 3 3 200 255 0 40 0 40 "transparent corner shows the red desktop" || status=1
expect_pixel "$shot" 320 200 12 28 12 28 16 32 "opaque body" || status=1
if [ "$mode" = composite ]; then
    expect_pixel "$shot" 600 200 100 155 0 30 0 30 "half-transparent band blends with red" || status=1
else
    expect_pixel "$shot" 600 200 0 30 0 30 0 30 "band over the black base colour" || status=1
fi
if grep -q "^press 3 3$" "$report"; then
    echo "FAIL: the press on the transparent corner reached the window"
    status=1
fi
if ! grep -q "^press 300 150$" "$report"; then
    echo "FAIL: the press on the body did not reach the window"
    status=1
fi

if [ "$mode" = shape ]; then
    # A compositor starting later: the window is made again with alpha
    # within a couple of seconds (the blinking caret keeps presenting).
    start_compositor
    tries=0
    # Wait for the blended band itself: while the window is being made again the
    # desktop shows through unblended (255, 0, 0), which is not the answer yet.
    band_blended() { red=$(pixel "$shot" 600 200 | cut -d' ' -f1); [ "$red" -ge 100 ] && [ "$red" -le 155 ]; }
    until band_blended || [ "$tries" -ge 80 ]; do
        sleep 0.1
        import -window root "$shot"
        tries=$((tries + 1))
    done
    expect_pixel "$shot" 600 200 100 155 0 30 0 30 "after xcompmgr started, the band blends with red" || status=1
    expect_pixel "$shot" 3 3 200 255 0 40 0 40 "after xcompmgr started, the corner shows the red desktop" || status=1
fi
exit $status
