#!/bin/sh
# The demo under a window manager (openbox) on Xvfb: the tool window has no
# taskbar entry, the topmost window stays above, a press and drag on an empty
# area moves the window through the window manager, and the work area the
# program reports is the window manager's _NET_WORKAREA.
# Exit 77 (skipped) when a tool is missing.
set -eu
demo="$1"
out="$2"
. "$(dirname "$0")/x_session.sh"
need Xvfb xdotool xprop xwininfo openbox
mkdir -p "$out"
report="$out/openbox.txt"
rm -f "$report"

# Screen margins give a work area smaller than the screen.
config="$out/openbox-rc.xml"
cat >"$config" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <margins><top>24</top><bottom>8</bottom><left>16</left><right>0</right></margins>
</openbox_config>
XML

start_x 1024x768
openbox --config-file "$config" >/dev/null 2>&1 &
keep_pid $!
tries=0
until xprop -root _NET_WORKAREA 2>/dev/null | grep -q '='; do
    tries=$((tries + 1))
    [ "$tries" -le 100 ] || { echo "FAIL: openbox did not start"; exit 1; }
    sleep 0.05
done

"$demo" --extra-windows --report --x 100 --y 100 --exit-after 10000 >"$report" &
keep_pid $!
main=$(wait_window "Kestry platform demo")
tool=$(wait_window "Kestry tool window")
topmost=$(wait_window "Kestry topmost window")
# retry CMD...: runs the check up to 30 times, 0.1 s apart, until it succeeds (a loaded machine is slow).
retry()
{
    n=0
    until "$@"; do
        n=$((n + 1))
        [ "$n" -ge 30 ] && return 1
        sleep 0.1
    done
}
has_state() { xprop -id "$1" _NET_WM_STATE | grep -q "$2"; }
retry has_state "$tool" _NET_WM_STATE_SKIP_TASKBAR || true
retry has_state "$topmost" _NET_WM_STATE_ABOVE || true
retry grep -q "^workarea " "$report" || true

status=0
if xprop -id "$tool" _NET_WM_STATE | grep -q _NET_WM_STATE_SKIP_TASKBAR; then
    echo "ok: the tool window skips the taskbar"
else
    echo "FAIL: tool window state: $(xprop -id "$tool" _NET_WM_STATE)"
    status=1
fi
if xprop -id "$topmost" _NET_WM_STATE | grep -q _NET_WM_STATE_ABOVE; then
    echo "ok: the topmost window is above"
else
    echo "FAIL: topmost window state: $(xprop -id "$topmost" _NET_WM_STATE)"
    status=1
fi

# _NET_WORKAREA(CARDINAL) = 16, 24, 1008, 736 -> "16 24 1008 736"
wm_area=$(xprop -root _NET_WORKAREA | sed 's/.*= *//; s/,//g' | cut -d' ' -f1-4)
program_area=$(sed -n 's/^workarea //p' "$report")
if [ "$wm_area" = "$program_area" ] && [ "$wm_area" != "0 0 1024 768" ]; then
    echo "ok: work area $program_area"
else
    echo "FAIL: work area: window manager '$wm_area', program '$program_area'"
    status=1
fi

position()
{
    xwininfo -id "$1" | awk '/Absolute upper-left X/ {x = $4} /Absolute upper-left Y/ {y = $4} END {print x, y}'
}
set -- $(position "$main")
x0=$1 y0=$2
# Press on an empty area of the window (client 560, 300), drag by (60, 40).
xdotool mousemove $((x0 + 560)) $((y0 + 300)) mousedown 1
sleep 0.2
xdotool mousemove $((x0 + 590)) $((y0 + 320))
sleep 0.05
xdotool mousemove $((x0 + 620)) $((y0 + 340))
sleep 0.1
xdotool mouseup 1
moved() { [ "$(position "$main")" != "$x0 $y0" ]; }
retry moved || true
sleep 0.1
set -- $(position "$main")
x1=$1 y1=$2
if [ $((x1 - x0)) -eq 60 ] && [ $((y1 - y0)) -eq 40 ]; then
    echo "ok: the drag moved the window from ($x0, $y0) to ($x1, $y1)"
else
    echo "FAIL: the drag moved the window from ($x0, $y0) to ($x1, $y1), not by (60, 40)"
    status=1
fi
exit $status
