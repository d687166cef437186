#!/bin/bash
# Journey 5, texts: a new text written and saved on the text input tab, given
# to the Back button as its "Type text" function; the simulated mouse's Back
# button pressed (twice) types the text into another program's text field that
# has the keyboard focus, through the clipboard and Ctrl+V; afterwards the
# clipboard holds what the user had copied before. Checked on the screen, on
# the wire (the button record) and in the database.
set -eu
program=$1
out=$2
build=$3
. "$(dirname "$0")/../platform_demo/x_session.sh"
. "$(dirname "$0")/program_session.sh"
. "$(dirname "$0")/screen_checks.sh"
need Xvfb xdotool openbox xclip xwininfo sqlite3 import convert
field_tool=$build/tests/km-test-text-field
[ -x "$field_tool" ] || { echo "skipped: $field_tool is not built"; exit 77; }
mkdir -p "$out"
rm -f "$out"/*.png
log=$out/program.log
field_log=$out/text-field.log
start_desktop
fifo=$home/sim-control
start_program "$log" --simulate --sim-log --sim-control "$fifo"
main_window

text="Hello from Kestry, 42!"
clip="what the user copied"
back=4 # the Back button's key code

open_device_pages

# ---- The text input tab: a new text, its content typed and saved.
click_at 95 393 # the text input tab
mark
click_at 325 665 # New
settled "km: text [0-9]+ made"
id=$(sed -n "${new_line}s/^km: text \([0-9]*\) made$/\1/p" "$log")
click_at 893 377 # the content field
xdotool type --delay 15 "$text"
mark
click_at 1153 665 # Save
settled "km: text $id saved"
# The content field, closed, shows the text on its first line.
text_shown()
{
    local width
    width=$(ink_width "$1" 585 181 300 20)
    echo "the content field's first line: $width pixels of text"
    [ "$width" -gt 100 ]
}
shot_until 1-text-saved 5 text_shown || true
text_shown "$out/1-text-saved.png" || exit 1
stored=$(db "SELECT name || '|' || content FROM t_text_data WHERE text_id = $id")
[ "$stored" = "$id Text|$text" ] || { echo "FAIL: text $id is stored as \"$stored\""; exit 1; }
echo "ok: text $id \"$text\" stored"

# ---- The keys tab: the Back button types that text.
click_at 95 210  # the keys tab
click_at 317 474 # the Back button's label on the mouse picture
click_at 900 520 # the "Type text" kind
choose_in_combo 1125 151 2 # the text list: the third text, the new one
mark
click_at 1182 682 # Apply
settled "km: key $back assigned: kind 11, value $id"
shot 2-back-types-the-text
row=$(db "SELECT macro_type || ' ' || macro_value || ' ' || macro_desc FROM t_key_macro_data
          WHERE profile = 1 AND fn_layer = 0 AND key_code = $back")
[ "$row" = "11 $id $id Text" ] || { echo "FAIL: the Back button's row is \"$row\""; exit 1; }
echo "ok: the Back button's row types text $id"
expected=$(printf '50 0B %02X 00' "$id")
poll 10 button_record_is $back "$expected" ||
    { echo "FAIL: the Back button's record on the wire is \"$(button_record $back)\", not $expected"; exit 1; }
echo "ok: the Back button's record on the wire is $expected"

# ---- Another program's text field has the focus; the user has copied something.
printf '%s' "$clip" | xclip -selection clipboard -i
poll 5 clipboard_is "$clip" || { echo "FAIL: xclip did not take the clipboard"; exit 1; }
"$field_tool" >"$field_log" 2>&1 &
keep_pid $!
poll 5 grep -q "^focused$" "$field_log" || { echo "FAIL: the text field did not get the focus"; exit 1; }
field=$(wait_window "^km-test-text-field$")
[ "$(xdotool getactivewindow)" = "$field" ] || { echo "FAIL: the text field is not the active window"; exit 1; }
echo "ok: the text field has the focus"

# ---- The mouse's Back button, pressed twice: the text typed each time, the clipboard given back each time.
for n in 1 2; do
    mark
    sim_command "press 0 $back"
    wait_new "km: key function: text $id typed"
    typed=$text
    [ "$n" -eq 1 ] || typed=$text$text
    poll 5 grep -qxF "text: $typed" "$field_log" ||
        { echo "FAIL: press $n: the text field holds:"; cat "$field_log"; exit 1; }
    echo "ok: press $n: the text field holds the text $n time(s)"
    poll 5 clipboard_is "$clip" ||
        { echo "FAIL: press $n: the clipboard holds \"$(clipboard)\" afterwards"; exit 1; }
    echo "ok: press $n: the clipboard holds what the user copied again"
done
[ "$(grep -c '^text: ' "$field_log")" -eq 2 ] || { echo "FAIL: the field changed more than twice:"; cat "$field_log"; exit 1; }
! grep -q "^paste failed$" "$field_log" || { echo "FAIL: a paste failed"; exit 1; }
echo "ok: two pastes, nothing else typed"
# The field shows dark text on its white line, beyond where the first copy ends.
FIELD_X=$(xwininfo -id "$field" | sed -n 's/^ *Absolute upper-left X: *//p')
FIELD_Y=$(xwininfo -id "$field" | sed -n 's/^ *Absolute upper-left Y: *//p')
field_shows_text()
{
    local dark
    dark=$(convert "$1" -crop "180x24+$((FIELD_X + 220))+$((FIELD_Y + 12))" -colorspace gray -threshold 50% \
        -format "%[fx:int(1000*(1-mean))]" info:)
    echo "the text field's line: $dark per mille dark"
    [ "$dark" -gt 50 ]
}
shot_until 3-text-typed 5 field_shows_text || true
field_shows_text "$out/3-text-typed.png" || exit 1
