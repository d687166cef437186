#!/bin/bash
# A user's journey through the profiles: through the profile pop-up the user switches to the
# second profile, renames it in place, exports it to a file with the desktop's file chooser,
# changes the report rate and the lift-off distance on the DPI tab, and imports the file
# again: the settings come back on screen, on the simulated wire and in the database, and the
# profile keeps its new name.
set -eu
program=$1
out=$2
. "$(dirname "$0")/../platform_demo/x_session.sh"
. "$(dirname "$0")/program_session.sh"
need Xvfb xdotool openbox convert sqlite3 zenity
mkdir -p "$out"
rm -f "$out"/*
log=$out/profiles.log
file=$out/work-profile.xml
# The file chooser is zenity's: no session bus, so no desktop portal answers first.
unset DBUS_SESSION_BUS_ADDRESS
start_desktop
start_program "$log" --simulate --sim-log
main_window

# Layout facts (client coordinates): the profile button (1130, 742, 1260, 768) at the bottom
# right; the pop-up 205 high right above it, its rows 36 high from (10, 10), its Import and
# Export buttons 28 high at the bottom; the DPI tab in the tab bar; the report rates 130 apart.
button_text="1132 742 100 26"
row_y() { echo $((popup_y + 10 + 36 * ($1 - 1) + 18)); }
rate_x() { echo $((240 + 130 * $1)); } # the frame of rate item N (0 = 125 Hz)
open_popup()
{
    click_at 1195 755
    window_named ProfileDlg popup
    [ "$popup_x" -eq $((X + 1130)) ] && [ "$popup_y" -eq $((Y + 742 - 210)) ] ||
        { echo "FAIL: the pop-up is not right above the profile button"; exit 1; }
}
popup_click() # X Y [BUTTON]: a click in the pop-up
{
    timeout 3 xdotool mousemove --sync $((popup_x + $1)) $(($2)) || true
    xdotool click "${3:-1}"
}
setting() { db "select value from t_configdata where profile = 2 and key = '$1'"; }
expect_eq() # ACTUAL EXPECTED WHAT
{
    [ "$1" = "$2" ] || { echo "FAIL: $3 is \"$1\", not \"$2\""; exit 1; }
    echo "ok: $3 is $2"
}
framed_rate() { [ "$(colour_pixels "$1" "$(rate_x "$2")" 380 130 50 255 75 0)" -gt 300 ]; }
# The chosen radio button's dot is orange, a little lighter under the pointer.
chosen_liftoff() { [ "$(colour_pixels "$1" $((460 + 130 * $2)) 522 24 20 255 75 0 20)" -gt 30 ]; }

# ---- the mouse's pages
log_mark=0
wait_new "^06 11 00" 20 # the first read of the mouse
settled "km: refresh pages"
mark
click_at 640 400
settled "km: dev_type 11: 102"
shot profile-1
[ "$(db "select profile from t_profile_data where status = 1")" = 1 ] || { echo "FAIL: profile 1 is not active"; exit 1; }

# ---- switch to the second profile
open_popup
shot popup
mark
popup_click 65 "$(row_y 2)"
wait_new "km: profile 2 is current"
window_gone ProfileDlg || { echo "FAIL: the pop-up stayed open"; exit 1; }
# The worker sends the whole profile, the report rate among it.
wait_new "^06 13 02 00 00 02 02"
expect_eq "$(db "select profile from t_profile_data where status = 1")" 2 "the active profile"
settled "km: refresh pages"
shot profile-2
changed=$(region_diff profile-1 profile-2 $button_text)
[ "$changed" -gt 20 ] || { echo "FAIL: the profile button still shows the same name"; exit 1; }
echo "ok: the profile button shows another name ($changed pixels)"
wide=$(text_extent profile-2 $button_text)

# ---- rename it in place (a right click on its row), then click beside the pop-up
open_popup
popup_click 65 "$(row_y 2)" 3
xdotool key --clearmodifiers ctrl+a
xdotool type --clearmodifiers "Work"
shot rename-typed
mark
click_at 640 700 # the bottom line of the main window
wait_new "km: profile 2 is current"
window_gone ProfileDlg || { echo "FAIL: the pop-up stayed open"; exit 1; }
expect_eq "$(db "select name from t_profile_data where profile = 2")" Work "the stored name"
expect_eq "$(db "select count(*) from t_profile_data where name = 'Work'")" 1 "the number of profiles named Work"
narrower() { [ "$(text_extent renamed $button_text | cut -dx -f1)" -lt "${wide%%x*}" ]; }
screen_until 5 renamed narrower || { echo "FAIL: the profile button does not show the short name Work"; exit 1; }
echo "ok: the profile button shows Work ($(text_extent renamed $button_text), was $wide)"

# ---- export it
open_popup
mark
popup_click 95 $((popup_y + 205 - 21)) # Export
choose_file Export "$file"
wait_new "km: profile export of 2 done"
grep -q '<profileinfo name="Work">' "$file" || { echo "FAIL: the file does not carry the name Work"; cat "$file"; exit 1; }
grep -q '<report_rate value="2" />' "$file" && grep -q '<liftoff_height value="1" />' "$file" ||
    { echo "FAIL: the file does not carry the settings"; cat "$file"; exit 1; }
echo "ok: the exported file carries the name and the settings"

# ---- change the report rate and the lift-off distance
click_at 95 270 # the DPI tab
screen_until 5 dpi-before framed_rate dpi-before 2 || { echo "FAIL: the DPI tab does not show 500 Hz chosen"; exit 1; }
chosen_liftoff dpi-before 1 || { echo "FAIL: the DPI tab does not show 2.0 mm chosen"; exit 1; }
echo "ok: the DPI tab shows 500 Hz and 2.0 mm"
mark
click_at 695 404 # 1000 Hz
wait_new "^06 13 02 00 00 02 03"
click_at 472 532 # lift-off 1.0 mm
wait_new "^06 13 02 00 00 06 00"
expect_eq "$(setting report_rate)" 3 "the stored report rate"
expect_eq "$(setting liftoff_height)" 0 "the stored lift-off distance"
both_changed() { framed_rate dpi-changed 3 && ! framed_rate dpi-changed 2 && chosen_liftoff dpi-changed 0; }
screen_until 5 dpi-changed both_changed || { echo "FAIL: the DPI tab does not show 1000 Hz and 1.0 mm"; exit 1; }
echo "ok: the DPI tab shows 1000 Hz and 1.0 mm"

# ---- import the file again
open_popup
mark
popup_click 35 $((popup_y + 205 - 21)) # Import
choose_file Import "$file"
wait_new "km: profile import into 2 done"
wait_new "^06 13 02 00 00 02 02"
wait_new "^06 13 02 00 00 06 01"
expect_eq "$(setting report_rate)" 2 "the stored report rate"
expect_eq "$(setting liftoff_height)" 1 "the stored lift-off distance"
expect_eq "$(db "select name from t_profile_data where profile = 2")" Work "the stored name"
both_back() { framed_rate dpi-imported 2 && ! framed_rate dpi-imported 3 && chosen_liftoff dpi-imported 1; }
screen_until 5 dpi-imported both_back || { echo "FAIL: the DPI tab does not show 500 Hz and 2.0 mm again"; exit 1; }
echo "ok: the DPI tab shows 500 Hz and 2.0 mm again"
[ "$(text_extent dpi-imported $button_text)" = "$(text_extent renamed $button_text)" ] ||
    { echo "FAIL: the profile button no longer shows Work"; exit 1; }
echo "ok: the profile button still shows Work"
