#!/bin/bash
# Journey: the DPI tab. Another DPI level is chosen, a value typed into it,
# the report rate and the lift-off distance changed; each reaches the
# simulated mouse and the database. After an orderly exit and a new start
# (the simulated mouse keeping its memory, as the real one does) the page
# shows what was set.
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
memory=$home/mouse-memory

# Client places on the DPI tab: level i spans x = 260 + 130 i .. + 110, y = 137 .. 223 (its
# colour band the top 30, its value field x + 24 .. x + 89, y = 183 .. 203); report rate i
# spans x = 255 + 130 i .. + 108, y = 385 .. 423; the lift-off choices sit in the row at y = 532.
level_x() { echo $((260 + 130 * $1)); }
rate_x() { echo $((255 + 130 * $1)); }

# open_dpi_tab: picks the mouse's card and then the DPI tab, and waits until it is drawn.
open_dpi_tab()
{
    mark
    click_at 640 400 # the mouse's card
    settled "km: tab 1"
    mark
    click_at 95 270 # the DPI tab, third row of the tab bar
    settled "km: tab 2"
}

# setting KEY: the stored value of a setting of profile 1.
setting() { db "SELECT value FROM t_configdata WHERE profile = 1 AND key = '$1'"; }
expect_setting()
{
    local value
    value=$(setting "$1")
    [ "$value" = "$2" ] || { echo "FAIL: $1 is \"$value\" in the database, not $2"; exit 1; }
    echo "ok: $1 = $2 in the database"
}

# ---- the first run
log=$out/first-run.log
log_mark=0
start_program "$log" --simulate --sim-log --sim-memory "$memory"
main_window_within 30
xdotool windowactivate --sync "$wid" >/dev/null 2>&1 || true
wait_new "km: dpi page: 800 1600 2400 3200 5000 12000, level 1, rate 3" 20
wait_new "km: performance page: lift-off 1" 5
open_dpi_tab
shot dpi-tab-at-first
cut "$out/dpi-tab-at-first.png" "$(($(level_x 2) + 20))" 170 70 50 "$out/level3-at-first.png"

# Another level: a click on the third level below its colour band and beside its value field.
mark
click_at $(($(level_x 2) + 12)) 212
wait_new "^06 13 05 00 00 01 06 02 60 09"  # 6 levels, index 2, 2400 dpi
expect_setting dpi_index 2

# A value typed into that level: its field, everything selected, digits, Enter.
mark
click_at $(($(level_x 2) + 56)) 193
wait_new "^06 13 05 00 00 01 06 02 60 09"  # opening the field makes the level current again
xdotool key ctrl+a
xdotool type --delay 40 4321
mark
xdotool key Return
wait_new "^06 13 05 00 00 01 06 02 CC 10"  # kept in steps of 50: 4300
expect_setting dpi_group2_value 4300

# The report rate: 500 Hz.
mark
click_at $(($(rate_x 2) + 55)) 404
wait_new "^06 13 02 00 00 02 02"
expect_setting report_rate 2

# The lift-off distance: 1.0 mm, the first choice.
mark
click_at 480 532
wait_new "^06 13 02 00 00 06 00"
expect_setting liftoff_height 0
# The report goes out on the worker, maybe before the window has drawn the choice: the
# screen is looked at once it shows the 1.0 mm choice checked (placed below).
low_checked() { expect_pixel "$1" $((X + 473)) $((Y + 532)) 200 255 40 120 0 60 "checked"; }
shot_until dpi-tab-set 5 low_checked || true
cut "$out/dpi-tab-set.png" "$(($(level_x 2) + 20))" 170 70 50 "$out/level3-set.png"
at "$out/dpi-tab-set.png" 473 532 200 255 40 120 0 60 "the 1.0 mm choice, checked"
n=$(differing "$out/level3-at-first.png" "$out/level3-set.png")
[ "$n" -gt 20 ] || { echo "FAIL: the third level's value looks as before ($n pixels differ)"; exit 1; }
echo "ok: the third level shows another value ($n pixels differ)"

# An orderly exit: a second start asks the running one to end.
"$program" --quit
wait_end "$app_pid" 20
[ "$end_status" -eq 0 ] || { echo "FAIL: --quit ended the program with $end_status"; exit 1; }
echo "ok: the program ended with 0"

# ---- the second run: the page shows what was set
log=$out/second-run.log
log_mark=0
start_program "$log" --simulate --sim-log --sim-memory "$memory"
main_window_within 30
xdotool windowactivate --sync "$wid" >/dev/null 2>&1 || true
wait_new "km: dpi page: 800 1600 4300 3200 5000 12000, level 2, rate 2" 20
wait_new "km: performance page: lift-off 0" 5
open_dpi_tab
shot dpi-tab-after-restart
after=$out/dpi-tab-after-restart.png

# The third level is outlined, the second no more; its value is drawn as before the exit.
at "$after" $(($(level_x 2) + 1)) 180 200 255 40 120 0 60 "the third level's outline"
at "$after" $(($(level_x 1) + 1)) 180 0 90 0 90 0 90 "the second level without an outline"
cut "$after" "$(($(level_x 2) + 20))" 170 70 50 "$out/level3-after-restart.png"
n=$(differing "$out/level3-set.png" "$out/level3-after-restart.png")
[ "$n" -eq 0 ] || { echo "FAIL: the third level's value is drawn differently after the restart ($n pixels)"; exit 1; }
echo "ok: the third level shows the typed value as before the exit"
# 500 Hz outlined, 1000 Hz not (the top edge: the left one is the rate's colour).
at "$after" $(($(rate_x 2) + 60)) 385 200 255 40 120 0 60 "the 500 Hz outline"
at "$after" $(($(rate_x 3) + 60)) 385 0 90 0 90 0 90 "1000 Hz without an outline"
# The 1.0 mm choice checked: the middle of its round mark in the accent colour; 2.0 mm empty.
at "$after" 473 532 200 255 40 120 0 60 "the checked 1.0 mm choice"
at "$after" 603 532 0 90 0 90 0 90 "the unchecked 2.0 mm choice"

expect_setting dpi_index 2
expect_setting dpi_group2_value 4300
expect_setting report_rate 2
expect_setting liftoff_height 0
