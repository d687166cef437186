#!/bin/bash
# Journey 10, trouble with the hardware: the cable pulled during a setting
# change and during a macro download, and the receiver pulled while the
# pairing dialog is open. Each time the program says what happened on screen,
# keeps running, still answers clicks, and keeps the user's data: the
# database rows stay, and what the mouse missed reaches it once it is back.
set -eu
program=$1
out=$2
. "$(dirname "$0")/../platform_demo/x_session.sh"
. "$(dirname "$0")/program_session.sh"
need Xvfb xdotool openbox convert sqlite3
mkdir -p "$out"
rm -f "$out"/*.png "$out"/*.log
log=$out/cable.log

# frame_of TITLE [LINE]: true when the window titled TITLE showed a frame after line LINE of the
# log (by default after the mark).
frame_of()
{
    awk -v from="${2:-${log_mark:-0}}" -v t="km: frame [0-9]+ $1\$" 'NR > from && $0 ~ t { f = 1; exit } END { exit !f }' "$log"
}

# sim COMMAND: a command to the simulated hardware, once it is applied.
sim()
{
    mark
    echo "$1" >"$fifo"
    wait_new "km: sim: $1"
}

count_is()
{
    [ "$(db "SELECT count(*) FROM $1" 2>/dev/null)" = "$2" ]
}

# still_answers: the settings button still opens its dialog, and its close button closes it.
still_answers()
{
    tap 1183 25
    local d
    d=$(find_window " Setting Window")
    [ -n "$d" ] || fail "the window no longer answers: the settings dialog did not open"
    eval "$(xdotool getwindowgeometry --shell "$d" | sed 's/^/S/')"
    pointer_to $((SX + 775)) $((SY + 25))
    xdotool click 1
    poll 5 gone " Setting Window" || fail "the settings dialog did not close"
    echo "ok: the window still answers clicks"
}

# no_device_shown NAME: the no-device view with its message, in screenshot NAME.
no_device_shown()
{
    settled "km: no-device view"
    shot "$1"
    local lit
    lit=$(bright_pixels $((X + 400)) $((Y + 210)) 480 60)
    [ "$lit" -gt 300 ] || fail "no message in the no-device view ($lit light pixels)"
    echo "ok: the no-device view says the mouse is gone ($lit light pixels of text)"
}

start_desktop
fifo=$home/sim-control

# ---- the cable pulled during a setting change
start_program "$log" --simulate --sim-log --sim-control "$fifo"
main_window
settled "km: refresh pages" 20
mark
tap 640 400 # the mouse's card
wait_new "km: dev_type 11: 102"
mark
tap 95 270 # the DPI tab
poll 5 frame_after "$log_mark" || fail "no frame after the DPI tab"
shot 01-dpi-tab
profiles=$(db "SELECT count(*) FROM t_profile_data")
settings_rows=$(db "SELECT count(*) FROM t_configdata")
[ "$profiles" -eq 4 ] || fail "$profiles profiles at the start"

sim "unplug 0 on 06 13"
tap 565 404 # 500 Hz
wait_new "^06 13 02 00 00 02 02"
no_device_shown 02-cable-pulled-on-a-setting
alive
stored_is report_rate 2 || fail "the report rate stored is $(stored report_rate), not the 2 chosen"
count_is t_profile_data "$profiles" && count_is t_configdata "$settings_rows" || fail "database rows went"
echo "ok: the database keeps the new report rate and every row"
still_answers

sim "replug 0"
wait_new "km: sending 1 settings the mouse missed" 20
wait_new "^06 13 02 00 00 02 02"
settled "km: device-list view"
stored_is report_rate 2 || fail "reading the mouse again lost the report rate chosen ($(stored report_rate))"
shot 03-cable-back
echo "ok: plugged in again, the mouse gets the report rate it missed and the database keeps it"
# The DPI page shows the rate chosen: the 500 Hz tile framed, the 1000 Hz one not.
mark
tap 640 400
wait_new "km: dev_type 11: 102"
mark
tap 95 270
poll 5 frame_after "$log_mark" || fail "no frame after the DPI tab"
shot 04-dpi-tab-after-the-cable
expect_pixel "$out/04-dpi-tab-after-the-cable.png" $((X + 590)) $((Y + 384)) 200 255 40 120 0 60 "the 500 Hz tile's frame" ||
    fail "the DPI page does not show 500 Hz chosen"
expect_pixel "$out/04-dpi-tab-after-the-cable.png" $((X + 720)) $((Y + 384)) 0 80 0 80 0 80 "the 1000 Hz tile's edge" ||
    fail "the DPI page still shows 1000 Hz chosen"

# ---- the cable pulled during a macro download
mark
tap 95 332 # the macros tab
poll 5 frame_after "$log_mark" || fail "no frame after the macros tab"
tap 296 665 # New
poll 5 count_is t_macro_data 1 || fail "no macro was made"
tap 1093 438 # insert a mouse button
mark
tap 1084 556 # Insert
wait_new "^06 31 "
poll 5 count_is t_macrorecord 2 || fail "the inserted button is not stored"
macro_rows=$(db "SELECT * FROM t_macro_data")

sim "unplug 0 on 06 31"
tap 1084 556 # Insert again: the download of the new area pulls the cable on its first chunk
wait_new "^06 31 3B 00 00"
no_device_shown 05-cable-pulled-on-a-macro-chunk
alive
poll 5 count_is t_macrorecord 4 || fail "the second insert is not stored"
[ "$(db "SELECT * FROM t_macro_data")" = "$macro_rows" ] || fail "the macro's row changed"
count_is t_profile_data "$profiles" || fail "profiles went"
echo "ok: the macro and its four events are stored"
still_answers

sim "replug 0"
# The whole area goes again: its first chunk, then the last one (at offset 59) with the four events.
wait_new "^06 31 3B 00 00 40 00" 20
wait_new "^06 31 [0-9A-F][0-9A-F] 3B 00"
settled "km: device-list view"
shot 06-cable-back-after-the-macro
echo "ok: plugged in again, the whole macro area reaches the mouse"
kill -KILL "$app_pid"
wait "$app_pid" 2>/dev/null || true

# ---- the receiver pulled while the pairing dialog is open
log=$out/pairing.log
log_mark=0
start_program "$log" --simulate=receiver-off --sim-log --sim-control "$fifo"
main_window
settled "km: GetMouseData 22" 20
tap 1185 755 # pair receiver
box=$(find_window MessageBox)
[ -n "$box" ] || fail "the pairing question did not open"
eval "$(xdotool getwindowgeometry --shell "$box" | sed 's/^/B/')"
sim "unplug 0 on 06 13 01 00 00 09"
pointer_to $((BX + BWIDTH / 2 - 70)) $((BY + BHEIGHT - 32))
xdotool click 1 # confirm
dialog=$(find_window DonglePairDlg)
[ -n "$dialog" ] || fail "the pairing dialog did not open"
eval "$(xdotool getwindowgeometry --shell "$dialog" | sed 's/^/D/')"
wait_new "^06 13 01 00 00 09"
wait_new "km: pairing: the receiver is gone" 10
# The hint line of the dialog, empty until now, says so.
hint_lit()
{
    lit=$(bright_pixels $((DX + 32)) $((DY + 166)) $((DWIDTH - 64)) 54)
    [ "$lit" -gt 200 ]
}
poll 5 hint_lit || fail "the pairing dialog does not say the receiver is gone ($lit light pixels)"
shot 07-receiver-pulled-while-pairing
echo "ok: the pairing dialog says the receiver was unplugged ($lit light pixels of text)"
alive

# Plugged in again: pairing starts again and succeeds; the success button closes the dialog.
sim "replug 0"
wait_new "km: pairing: a receiver arrived; pairing starts" 10
wait_new "km: pairing succeeded" 20
poll 5 frame_of DonglePairDlg "$new_line" || fail "no frame with the success button"
shot 08-receiver-back-paired
pointer_to $((DX + DWIDTH / 2)) $((DY + DHEIGHT - 38))
xdotool click 1
poll 5 gone DonglePairDlg || fail "the success button did not close the pairing dialog"
wait_new "^06 11 00" 20 # the main window reads the paired mouse
settled "km: device-list view"
count_is t_profile_data 4 || fail "the profiles are not all there"
shot 09-paired-mouse
echo "ok: plugged in again, the receiver paired and the main window shows the mouse"
