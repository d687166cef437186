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
    local id
    id=$(timeout 10 xdotool search --sync --onlyvisible --name "^MessageBox$" | head -n1)
    [ -n "$id" ] || { echo "FAIL: no message box ($1)"; cat "$log"; exit 1; }
    eval "$(xdotool getwindowgeometry --shell "$id" | sed 's/^/B/')"
    echo "ok: message box: $1"
}
click_box() { xdotool mousemove $((BX + $1)) $((BY + 198)); sleep 0.15; xdotool click 1; sleep 0.3; }

box "newer firmware offered"
import -window root "$out/upgrade-question.png"
click_box 145  # confirm
box "the notice before the burn"
click_box 215  # its one button
burn=$(timeout 10 xdotool search --sync --onlyvisible --name "^UpgradeDlg$" | head -n1)
[ -n "$burn" ] || { echo "FAIL: no burn window"; cat "$log"; exit 1; }
sleep 0.3
import -window root "$out/upgrade-burning.png"
echo "ok: the burn window is shown"
box "the upgrade finished"
wait_log "burn tool ended, outcome 0, exit 0"
