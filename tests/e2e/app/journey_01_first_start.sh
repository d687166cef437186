#!/bin/bash
# Journey: the first start. The window appears, the simulated mouse is found
# and its card shows its battery; its firmware version is shown; picking the
# card shows the key page.
set -eu
program=$1
out=$2
. "$(dirname "$0")/../platform_demo/x_session.sh"
. "$(dirname "$0")/program_session.sh"
. "$(dirname "$0")/screen_checks.sh"
need Xvfb xdotool openbox convert sqlite3
mkdir -p "$out"
rm -f "$out"/*.png "$out"/*.log
start_desktop
trap 'stop_background; rm -rf "$home"' EXIT
log=$out/first-start.log
start_program "$log" --simulate --sim-log
main_window_within 30
[ "$WIDTH" -eq 1280 ] && [ "$HEIGHT" -eq 780 ] || { echo "FAIL: the window is ${WIDTH}x${HEIGHT}"; exit 1; }
[ "$X" -eq 320 ] && [ "$Y" -eq 150 ] || { echo "FAIL: the window is at ($X, $Y), not centred"; exit 1; }
echo "ok: the window, 1280 x 780, centred"

# The mouse is asked for its state and answers with its version and battery (85 %).
wait_new "^06 05 00 00 00 00" 20
wait_new "km: GetMouseData version 1.2.7, battery 85"
wait_new "km: refresh pages"
# The worker gives the card its battery and may do so while the window paints: the
# card is looked at once it shows the fourth segment lit (placed below).
lit_fourth() { expect_pixel "$1" $((X + 786 + 8 * 3)) $((Y + 169)) 30 110 170 235 90 160 "lit"; }
shot_until device-list 5 lit_fourth || true
list=$out/device-list.png
# One card, 770 x 530, centred in the list (90, 130, 1220, 680): its corner at (240, 140).
# Its battery gauge from (card right - 226, card top + 20): five segments of 6 pixels at a
# pitch of 8; 85 % lights four. The mode box at (card right - 150, card top + 20), 80 x 30.
for i in 0 1 2 3; do
    at "$list" $((786 + 8 * i)) 169 30 110 170 235 90 160 "lit battery segment $((i + 1)) on the card"
done
at "$list" $((786 + 8 * 4)) 169 0 60 0 60 0 60 "the fifth battery segment, dark"
# The device's name at (card left + 20, card bottom - 40) and the mode box carry text.
w=$(ink_width "$list" 260 630 200 30)
[ "$w" -gt 60 ] || { echo "FAIL: the card shows no device name (ink $w pixels wide)"; exit 1; }
w=$(ink_width "$list" 863 164 74 22)
[ "$w" -gt 20 ] || { echo "FAIL: the card's mode box is empty (ink $w pixels wide)"; exit 1; }
echo "ok: the card shows the device's name and its connection"
# The program's own version at the bottom left.
w=$(ink_width "$list" 25 742 160 26)
[ "$w" -gt 40 ] || { echo "FAIL: the version line is empty (ink $w pixels wide)"; exit 1; }
echo "ok: the version line is written ($w pixels wide)"

# Picking the card: the device pages on the keys tab, the right button chosen.
mark
click_at 640 400
wait_new "km: dev_type 11: 102"
settled "km: tab 1"
shot key-page
keys=$out/key-page.png
at "$keys" 2 210 200 255 40 120 0 60 "the marker of the selected keys tab"
at "$keys" 682 314 200 255 40 120 0 60 "the right button's label, chosen"
at "$keys" 317 314 0 60 0 60 0 60 "the left button's label, not chosen"
# The battery in the caption bar: four of five segments lit.
for i in 0 1 2 3; do
    at "$keys" $((1176 + 8 * i)) 57 30 110 170 235 90 160 "lit battery segment $((i + 1)) in the caption"
done
at "$keys" $((1176 + 8 * 4)) 57 0 60 0 60 0 60 "the fifth caption battery segment, dark"
grep -q "km: key 1 shows kind 1: value 3," "$log" || { echo "FAIL: the editor does not show the right button"; exit 1; }
echo "ok: the key page shows the right button's right click"

# The mouse's firmware version on the settings tab: "label: 1.2.7" is wider than the
# receiver's bare label below it, although that label alone is the longer one.
mark
click_at 95 455
settled "km: tab 5"
shot settings-page
settings=$out/settings-page.png
mouse_label=$(ink_width "$settings" 270 147 180 36)
receiver_label=$(ink_width "$settings" 270 237 180 36)
[ "$mouse_label" -gt $((receiver_label + 15)) ] ||
    { echo "FAIL: no version beside the mouse label ($mouse_label against $receiver_label pixels)"; exit 1; }
echo "ok: the mouse label carries its version ($mouse_label against $receiver_label pixels)"

# The first start made the database with its first profile.
profiles=$(db "SELECT count(*) FROM t_profile_data")
[ "$profiles" -ge 1 ] || { echo "FAIL: the database has no profile"; exit 1; }
echo "ok: the database has $profiles profiles"
