#!/bin/bash
# Journey: the keys tab. Ctrl+C is given to the forward button (the key taken
# from the keyboard), play/pause to the back button, the middle button is
# disabled; the button report carries each record. Revert brings the stored
# assignment back into the editor, and the default kind gives the forward
# button its own function again. The database rows follow.
set -eu
program=$1
out=$2
. "$(dirname "$0")/../platform_demo/x_session.sh"
. "$(dirname "$0")/program_session.sh"
. "$(dirname "$0")/screen_checks.sh"
need Xvfb xdotool openbox convert compare sqlite3
mkdir -p "$out"
rm -f "$out"/*.png "$out"/*.log
start_desktop
trap 'stop_background; rm -rf "$home"' EXIT
log=$out/buttons.log
start_program "$log" --simulate --sim-log
main_window_within 30
xdotool windowactivate --sync "$wid" >/dev/null 2>&1 || true

# Client places on the keys tab: the buttons' labels around the mouse picture, the kinds
# list (a row every 40 pixels from y = 160), the kind's column and Revert and Apply.
right_label="682 314"
middle_label="687 265"
forward_label="317 426"
back_label="317 474"
kind_row() { echo "900 $((160 + 40 * $1))"; }
key_field="1125 235"
ctrl_toggle="1080 185"
revert="1067 682"
apply="1182 682"
# The multimedia list: a row every 30 pixels from y = 153; play/pause is the fifth.
play_pause="1065 273"

# The nine button records the mouse receives, in order of key code.
defaults=(10010000 10020000 10040000 10100000 10080000 10200000 10400000 1F010000 1F000000)
# button_report RECORD...: the button report with these records, as the log prints it.
button_report()
{
    local bytes="06 12 20 00 00" r
    for r in "$@"; do bytes="$bytes ${r:0:2} ${r:2:2} ${r:4:2} ${r:6:2}"; done
    echo "^$bytes"
}

# choose_button X Y KEY: a click on a button's label; waits for the editor to show that key.
choose_button()
{
    mark
    click_at "$1" "$2"
    settled "km: key $3 shows kind"
}

# choose_kind ROW KIND: a click on the kinds list's row; waits for the editor to show that kind.
choose_kind()
{
    mark
    click_at $(kind_row "$1")
    wait_new "km: kind $2 chosen"
}

# apply_and_expect RECORD...: Apply, then the button report with these records on the wire.
apply_and_expect()
{
    mark
    click_at $apply
    wait_new "$(button_report "$@")"
}

# labels SHOT NAME: the three buttons' labels cut out of a screenshot as NAME-middle.png, ...
labels()
{
    cut "$out/$1.png" 650 251 150 28 "$out/$2-middle.png"
    cut "$out/$1.png" 230 412 118 28 "$out/$2-forward.png"
    cut "$out/$1.png" 230 460 118 28 "$out/$2-back.png"
}

mark
click_at 640 400 # the mouse's card: the right button is chosen
settled "km: tab 1"
shot keys-at-first
labels keys-at-first first
choose_button $forward_label 3

# Ctrl+C for the forward button: the keyboard kind, its key field, the keys themselves.
choose_kind 2 2 # the keyboard
mark
click_at $key_field
wait_new "km: input capture 10 started"
xdotool key ctrl+c
wait_new "km: key field captured 67 .C."
poll 5 frame_after "$new_line" || { echo "FAIL: no frame after the key"; exit 1; }
shot ctrl-c-captured
at "$out/ctrl-c-captured.png" $ctrl_toggle 200 255 40 120 0 60 "the Ctrl toggle, switched on by the key"
records=("${defaults[@]}")
records[3]=20010600 # keyboard: Ctrl, C
apply_and_expect "${records[@]}"
wait_new "km: key 3 shows kind 2: value [0-9]+, key 6, modifiers 1"

# Play/pause for the back button.
choose_button $back_label 4
choose_kind 4 4 # multimedia
click_at $play_pause
records[4]=30CD0000 # consumer control: play/pause
apply_and_expect "${records[@]}"
wait_new "km: key 4 shows kind 4: value 2,"

# The middle button disabled.
choose_button $middle_label 2
choose_kind 6 8 # disable
records[2]=00000000
apply_and_expect "${records[@]}"
wait_new "km: key 2 shows kind 8"
# The right button chosen again, the three labels show their new functions.
choose_button $right_label 1
shot three-assigned
labels three-assigned assigned
for button in middle forward back; do
    n=$(differing "$out/first-$button.png" "$out/assigned-$button.png")
    w=$(text_width "$out/assigned-$button.png")
    [ "$n" -gt 20 ] && [ "$w" -gt 20 ] ||
        { echo "FAIL: the $button button's label did not change ($n pixels differ, text $w wide)"; exit 1; }
    echo "ok: the $button button's label changed ($n pixels differ, text $w wide)"
done

rows()
{
    db "SELECT key_code, macro_type, macro_value, macro_value2, macro_desc FROM t_key_macro_data
        WHERE profile = 1 AND fn_layer = 0 ORDER BY key_code" | tr '\n' ';'
}
expect_rows()
{
    local now
    now=$(rows)
    [ "$now" = "$1" ] || { echo "FAIL: the database rows are \"$now\", not \"$1\""; exit 1; }
    echo "ok: the database rows: $now"
}
expect_rows "2|8|1|0|Disabled;3|2|6|1|Ctrl + C;4|4|2|0|Play/Pause;"

# Revert: the forward button's editor changed to a mouse function, then taken back.
choose_button $forward_label 3
choose_kind 1 1 # a mouse function
click_at 1065 183 # the second one
mark
click_at $revert
settled "km: key 3 shows kind 2: value [0-9]+, key 6, modifiers 1"
shot reverted
at "$out/reverted.png" $ctrl_toggle 200 255 40 120 0 60 "the Ctrl toggle after Revert"
w=$(ink_width "$out/reverted.png" 1030 226 180 18)
[ "$w" -gt 4 ] || { echo "FAIL: the key field is empty after Revert"; exit 1; }
echo "ok: the key field shows the stored key again"
expect_rows "2|8|1|0|Disabled;3|2|6|1|Ctrl + C;4|4|2|0|Play/Pause;"
if line_after_mark "^06 12" >/dev/null; then
    echo "FAIL: Revert sent the buttons to the mouse"
    exit 1
fi
echo "ok: Revert sent nothing"

# The default kind: after its question, the forward button does what it did at first.
choose_kind 0 0 # the button's default
mark
click_at $apply
box=$(timeout 15 xdotool search --sync --onlyvisible --name "^MessageBox$" | head -n1 || true)
[ -n "$box" ] || { echo "FAIL: the default kind asked nothing"; exit 1; }
eval "$(xdotool getwindowgeometry --shell "$box" | sed 's/^/B/')"
shot default-question
timeout 3 xdotool mousemove --sync $((BX + BWIDTH / 2 - 70)) $((BY + BHEIGHT - 32)) || true
xdotool click 1
records[3]=${defaults[3]}
wait_new "$(button_report "${records[@]}")"
wait_new "km: key 3 shows kind 1: value 5,"
choose_button $right_label 1
shot forward-default
labels forward-default default
n=$(differing "$out/first-forward.png" "$out/default-forward.png")
[ "$n" -eq 0 ] || { echo "FAIL: the forward button's label differs from the first one ($n pixels)"; exit 1; }
echo "ok: the forward button's label is the first one again"
expect_rows "2|8|1|0|Disabled;3|1|5|0|Forward;4|4|2|0|Play/Pause;"
