#!/bin/bash
# The program on the simulated mouse with a download server of its own that
# offers newer mouse firmware: the question after the first read, the
# download, the notice, the burn window with its progress, the success.
set -eu
program=$1
out=$2
. "$(dirname "$0")/../platform_demo/x_session.sh"
. "$(dirname "$0")/program_session.sh"
need Xvfb xdotool openbox convert
mkdir -p "$out"
log=$out/firmware-upgrade.log
start_desktop
start_program "$log" --simulate --simulate-updates
main_window

# box: waits for the message box; sets BX, BY (its top left).
box()
{
    local id="" tries=0
    # Searched again and again: a search fails outright when a window goes away meanwhile.
    until [ -n "$id" ]; do
        tries=$((tries + 1))
        [ "$tries" -le 200 ] || { echo "FAIL: no message box ($1)"; cat "$log"; exit 1; }
        sleep 0.05
        id=$(xdotool search --onlyvisible --name "^MessageBox$" 2>/dev/null | head -n1 || true)
    done
    eval "$(xdotool getwindowgeometry --shell "$id" | sed 's/^/B/')"
    box_id=$id
    echo "ok: message box: $1"
}
# click_box X: clicks the box's button at X (client) until the box has gone.
click_box()
{
    for _ in 1 2 3 4 5; do
        xdotool mousemove $((BX + $1)) $((BY + 198))
        sleep 0.2
        xdotool click 1
        for _ in $(seq 1 20); do
            xdotool getwindowname "$box_id" >/dev/null 2>&1 || return 0
            sleep 0.05
        done
    done
    echo "FAIL: the message box did not take the click"
    exit 1
}

box "newer firmware offered"
import -window root "$out/upgrade-question.png"
click_box 145  # confirm
box "the notice before the burn"
click_box 215  # its one button
burn=""
for _ in $(seq 1 200); do
    burn=$(xdotool search --onlyvisible --name "^UpgradeDlg$" 2>/dev/null | head -n1 || true)
    [ -n "$burn" ] && break
    sleep 0.05
done
[ -n "$burn" ] || { echo "FAIL: no burn window"; cat "$log"; exit 1; }
import -window root "$out/upgrade-burning.png"
echo "ok: the burn window is shown"
# Success; the finished message may already have been closed by the refresh when the
# mouse comes back with its new firmware.
wait_log "burn tool ended, outcome 0, exit 0"
