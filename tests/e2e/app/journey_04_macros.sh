#!/bin/bash
# Journey 4, macros: a new macro recorded on the macros tab from keys and a
# click made while another program's window is in front (sent through XTest),
# one delay edited in the event list, a key pair inserted with the insert
# area, and the macro given to the Forward button on the keys tab. Checked on
# the screen, on the wire (the macro area and the button record) and in the
# database.
set -eu
program=$1
out=$2
. "$(dirname "$0")/../platform_demo/x_session.sh"
. "$(dirname "$0")/program_session.sh"
. "$(dirname "$0")/screen_checks.sh"
need Xvfb xdotool openbox xmessage sqlite3 import convert
mkdir -p "$out"
rm -f "$out"/*.png
log=$out/program.log
start_desktop
start_program "$log" --simulate --sim-log
main_window

forward=3 # the Forward button's key code
# The event list's rows, from the macros page's layout: 36 pixels high from y = 210 while the list is
# scrolled to its top; the events' names at x = 700, the rows' more image (its delay edit) at x = 874.
row_y()
{
    echo $((210 + 36 * $1 + 18))
}

# The macro's rows in the store, one "description|type|value|delay" a line.
stored_rows()
{
    db "SELECT desc || '|' || type || '|' || value || '|' || delay_time FROM t_macrorecord
        WHERE macro_id = $macro ORDER BY record_index"
}

macro_area_is()
{
    [ "$(macro_area)" = "$1" ]
}

open_device_pages

# ---- A new macro on the macros tab; its events keep the default delay.
click_at 95 331 # the macros tab
mark
click_at 297 666 # New
settled "km: macro [0-9]+ made"
macro=$(sed -n "${new_line}s/^km: macro \([0-9]*\) made$/\1/p" "$log")
mark
click_at 1000 249 # "Default delay"
wait_new "km: macro $macro saved: 0 rows"

# ---- Recording while another program's window has the keyboard focus and the pointer.
mark
click_at 1085 165 # Start recording
wait_new "km: macro $macro recording"
xmessage -geometry +20+20 "another program" &
keep_pid $!
other=$(wait_window "^xmessage$")
[ -n "$other" ] || { echo "FAIL: the other window did not appear"; exit 1; }
xdotool windowactivate --sync "$other"
poll 5 sh -c '[ "$(xdotool getactivewindow)" = "$1" ]' sh "$other" ||
    { echo "FAIL: the other window did not take the focus"; exit 1; }
echo "ok: another window has the focus"
eval "$(xdotool getwindowgeometry --shell "$other" | sed 's/^/OTHER_/')"
timeout 3 xdotool mousemove --sync $((OTHER_X + 10)) $((OTHER_Y + 10)) || true

xdotool type --delay 40 hello
wait_new "km: macro row 9: ↑  O"
xdotool keydown shift key b keyup shift
wait_new "km: macro row 13: ↑  Shift"
xdotool click 1
settled "km: macro row 15: ↑  LB"
# Sixteen rows are more than the list shows: it follows the newest, its scroll bar's thumb at the bar's end.
list_at_its_end()
{
    expect_pixel "$1" $((X + 895)) $((Y + 615)) 50 110 50 110 50 110 "the thumb at the bar's end" &&
        expect_pixel "$1" $((X + 895)) $((Y + 230)) 0 40 0 40 0 40 "the bar's free start"
}
shot_until 1-recording 5 list_at_its_end || true
list_at_its_end "$out/1-recording.png" || exit 1

# Back in the program, the record button stops the recording: its click is no row.
mark
click_at 1085 165
wait_new "km: macro $macro recorded: 16 events"
settled "km: macro $macro saved: 16 rows"
recorded=$(stored_rows)
expected="↓  H|2|72|10
↑  H|3|72|10
↓  E|2|69|10
↑  E|3|69|10
↓  L|2|76|10
↑  L|3|76|10
↓  L|2|76|10
↑  L|3|76|10
↓  O|2|79|10
↑  O|3|79|10
↓  Shift|2|160|10
↓  B|2|66|10
↑  B|3|66|10
↑  Shift|3|160|10
↓  LB|4|1|10
↑  LB|5|1|10"
[ "$recorded" = "$expected" ] || { echo "FAIL: the recorded rows are:"; echo "$recorded"; exit 1; }
echo "ok: the keys and the click are stored, and nothing else"
shot 2-recorded

# ---- A delay edited in the list: the wheel brings its top back, the row's more image opens the delay's
# edit, and a click on another row closes it.
timeout 3 xdotool mousemove --sync $((X + 700)) $((Y + 400)) || true
xdotool click --repeat 10 --delay 20 4
click_at 874 "$(row_y 3)" # the more image of row 3, "↑  E"
xdotool type 500
mark
click_at 700 "$(row_y 10)" # row 10, "↓  Shift"
settled "km: macro $macro saved: 16 rows"
delay=$(db "SELECT delay_time FROM t_macrorecord WHERE macro_id = $macro AND record_index = 3")
[ "$delay" = 500 ] || { echo "FAIL: row 3's delay is \"$delay\""; exit 1; }
echo "ok: row 3 waits 500 ms"

# ---- A key pair inserted before the chosen row: the key taken by the insert area's field.
mark
click_at 1085 510 # the key field ("Click here, then press a key")
wait_new "km: input capture 12 started"
xdotool key c
wait_new "km: insert field captured 67 \(C\)"
mark
click_at 1085 557 # Insert
settled "km: macro $macro saved: 18 rows"
# The new pair is chosen and shows whole: the list moved up by the 14 pixels row 11 stood out below it.
pair_chosen()
{
    expect_pixel "$1" $((X + 560)) $((Y + $(row_y 10) - 14)) 40 90 15 45 0 30 "the inserted press, highlighted" &&
        expect_pixel "$1" $((X + 560)) $((Y + $(row_y 11) - 14)) 40 90 15 45 0 30 "the inserted release, too" &&
        expect_pixel "$1" $((X + 560)) $((Y + $(row_y 9) - 14)) 0 30 0 30 0 30 "row 9, not highlighted"
}
shot_until 3-delay-edited-and-pair-inserted 5 pair_chosen || true
pair_chosen "$out/3-delay-edited-and-pair-inserted.png" || exit 1
rows=$(stored_rows)
expected="↓  H|2|72|10
↑  H|3|72|10
↓  E|2|69|10
↑  E|3|69|500
↓  L|2|76|10
↑  L|3|76|10
↓  L|2|76|10
↑  L|3|76|10
↓  O|2|79|10
↑  O|3|79|10
↓  C|2|67|10
↑  C|3|67|10
↓  Shift|2|160|10
↓  B|2|66|10
↑  B|3|66|10
↑  Shift|3|160|10
↓  LB|4|1|10
↑  LB|5|1|10"
[ "$rows" = "$expected" ] || { echo "FAIL: the macro's rows are:"; echo "$rows"; exit 1; }
echo "ok: the pair stands before \"↓  Shift\" and row 3 keeps its delay"

# The macro area the mouse received: the directory (the macro at offset 64), each event with the delay of
# the one before it (row 3's 500 ms before row 4), the end record and four zeros.
directory="40 00$(printf ' 00%.0s' $(seq 62))"
events="0A 00 42 0B 0A 00 02 0B 0A 00 42 08 0A 00 02 08 F4 01 42 0F 0A 00 02 0F 0A 00 42 0F 0A 00 02 0F
        0A 00 42 12 0A 00 02 12 0A 00 42 06 0A 00 02 06 0A 00 41 02 0A 00 42 05 0A 00 02 05 0A 00 01 02
        0A 00 43 01 0A 00 03 01 0A 00 83 01 00 00 00 00"
area=$(echo $directory $events)
poll 10 macro_area_is "$area" ||
    { echo "FAIL: the macro area on the wire is:"; macro_area; echo "not:"; echo "$area"; exit 1; }
echo "ok: the macro area on the wire (144 bytes)"

# ---- The keys tab: the Forward button plays the macro.
click_at 95 210  # the keys tab
click_at 317 426 # the Forward button's label on the mouse picture
click_at 900 280 # the "Macro" kind
choose_in_combo 1125 151 0 # the macro list: the only macro
mark
click_at 1182 682 # Apply
settled "km: key $forward assigned: kind 5, value $macro"
shot 4-forward-plays-the-macro
row=$(db "SELECT macro_type || ' ' || macro_value || ' ' || macro_value2 || ' ' || macro_value3 || ' ' || macro_desc
          FROM t_key_macro_data WHERE profile = 1 AND fn_layer = 0 AND key_code = $forward")
[ "$row" = "5 $macro 1 1 Macro 1" ] || { echo "FAIL: the Forward button's row is \"$row\""; exit 1; }
echo "ok: the Forward button's row plays macro $macro once"
poll 10 button_record_is $forward "60 00 01 01" ||
    { echo "FAIL: the Forward button's record on the wire is \"$(button_record $forward)\""; exit 1; }
echo "ok: the Forward button's record on the wire is 60 00 01 01 (the first macro, once)"
[ "$(macro_area)" = "$area" ] || { echo "FAIL: the macro area changed:"; macro_area; exit 1; }
echo "ok: the macro area is unchanged"
