#!/bin/bash
# kestry-mouse --simulate on Xvfb + openbox: a macro recorded on the macros
# tab while another program's window has the focus takes the key and the
# click made there (by xdotool through XTest); the click on the record button
# that stops it adds nothing, and the stored macro reaches the simulated mouse.
set -eu
program=$1
out=$2
. "$(dirname "$0")/../platform_demo/x_session.sh"
. "$(dirname "$0")/program_session.sh"
need Xvfb xdotool openbox xmessage convert
mkdir -p "$out"
log=$out/macro-recording.log
start_desktop
start_program "$log" --simulate --sim-log
main_window

wait_log "km: refresh pages"
sleep 0.5
click_client 640 400 # the mouse's card: the keys tab opens
wait_log "km: dev_type 11: 102"
sleep 0.3
click_client 95 332 # the macros tab
sleep 0.3
click_client 297 665 # New
sleep 0.3
click_client 1020 248 # every event keeps the default delay
sleep 0.3
click_client 1085 165 # Start recording
wait_log "km: macro 1 recording"

# Another window in front, with the keyboard focus and the pointer.
xmessage -geometry +20+20 "another program" &
keep_pid $!
other=$(wait_window "^xmessage$")
[ -n "$other" ] || { echo "FAIL: the other window did not appear"; exit 1; }
xdotool windowactivate --sync "$other"
sleep 0.3
active=$(xdotool getactivewindow)
[ "$active" != "$wid" ] || { echo "FAIL: the program's window still has the focus"; exit 1; }
echo "ok: another window has the focus"
eval "$(xdotool getwindowgeometry --shell "$other" | sed 's/^/OTHER_/')"
xdotool mousemove $((OTHER_X + 10)) $((OTHER_Y + 10))
sleep 0.2

xdotool key a
wait_log "km: macro row 1: ↑  A"
xdotool click 1
wait_log "km: macro row 3: ↑  LB"
import -window root "$out/macro-recorded.png"

# Back in the program, the record button stops the recording: its click is no row.
xdotool windowactivate --sync "$wid"
sleep 0.2
click_client 1085 165
wait_log "km: macro 1 recorded: 4 events"
rows=$(grep -c "km: macro row" "$log")
[ "$rows" -eq 4 ] || { echo "FAIL: $rows rows were recorded:"; grep "km: macro row" "$log"; exit 1; }
grep -q "km: macro row 0: ↓  A" "$log" && grep -q "km: macro row 2: ↓  LB" "$log" ||
    { echo "FAIL: the rows are not the key and the click:"; grep "km: macro row" "$log"; exit 1; }
echo "ok: the rows are the key and the click, and nothing else"

# The macro area the mouse receives: press A, release A, press left, release left, the end; 10 ms each.
wait_log "0A 00 42 04 0A 00 02 04 0A 00 43 01 0A 00 03 01 0A 00 83 01"
