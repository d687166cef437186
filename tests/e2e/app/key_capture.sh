#!/bin/bash
# kestry-mouse --simulate on Xvfb + openbox: with the keys tab's key field
# open, another program's window takes the focus; a key pressed there (by
# xdotool through XTest) is still captured and shown in the field, and the
# capture ends with the field.
set -eu
program=$1
out=$2
. "$(dirname "$0")/../platform_demo/x_session.sh"
. "$(dirname "$0")/program_session.sh"
need Xvfb xdotool openbox xmessage convert
mkdir -p "$out"
log=$out/key-capture.log
start_desktop
start_program "$log" --simulate
main_window

wait_log "km: refresh pages"
sleep 0.5
click_client 640 400 # the mouse's card: the keys tab opens
wait_log "km: dev_type 11: 102"
sleep 0.3
click_client 900 240 # the kinds list's third row, the keyboard
sleep 0.3
click_client 1125 235 # the key field
sleep 0.3

# Another window in front, with the keyboard focus.
xmessage -geometry +20+20 "another program" &
keep_pid $!
other=$(wait_window "^xmessage$")
[ -n "$other" ] || { echo "FAIL: the other window did not appear"; exit 1; }
xdotool windowactivate --sync "$other"
sleep 0.3
active=$(xdotool getactivewindow)
[ "$active" != "$wid" ] || { echo "FAIL: the program's window still has the focus"; exit 1; }
echo "ok: another window has the focus"

xdotool key b
wait_log "km: key field captured 66 (B)"
xdotool key F7
wait_log "km: key field captured 118 (F7)"
import -window root "$out/key-captured.png"

# Back in the program, a click beside the field closes it: no key is taken any more.
xdotool windowactivate --sync "$wid"
sleep 0.2
click_client 1000 722
sleep 0.3
xdotool key c
sleep 0.5
if grep -q "km: key field captured 67" "$log"; then
    echo "FAIL: a key was captured after the field closed"
    exit 1
fi
echo "ok: nothing captured after the field closed"
