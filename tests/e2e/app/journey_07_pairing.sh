#!/bin/bash
# A user's journey through pairing: the simulated receiver is plugged in but its mouse is not
# paired, so the window has no mouse to show. The user presses "Pair receiver", confirms the
# question, follows the pairing dialog until its success button appears and closes it; the
# start-pairing command goes out once, and the mouse, now reached through the receiver, is
# read and shown on its card with its battery and connection, and its pages open.
set -eu
program=$1
out=$2
. "$(dirname "$0")/../platform_demo/x_session.sh"
. "$(dirname "$0")/program_session.sh"
need Xvfb xdotool openbox convert sqlite3
mkdir -p "$out"
rm -f "$out"/*
log=$out/pairing.log
start_desktop
start_program "$log" --simulate=receiver-off --sim-log
main_window

start_pairing="^06 13 01 00 00 09"
# On the card (client coordinates): the battery at the top right, the connection label beside it.
battery() { colour_pixels "$1" 780 155 50 30 65 200 128 10; }
connection_label() { text_extent "$1" 860 150 80 40; }

# ---- the receiver answers, its mouse does not: no card, the pairing button
log_mark=0
settled "km: GetMouseData 22" 20
# The refresh shows the card of the receiver's device until the query finds its mouse away.
no_battery() { [ "$(battery no-mouse)" -eq 0 ]; }
screen_until 5 no-mouse no_battery || { echo "FAIL: a battery is shown before pairing"; exit 1; }
echo "ok: no mouse is shown"
! grep -q "$start_pairing" "$log" || { echo "FAIL: pairing started before the user asked"; exit 1; }

# ---- the question; OK is the left of its two buttons
mark
click_at 1185 755 # the pairing button: (w - 170, h - 40, w - 20, h - 10)
window_named MessageBox box
poll 5 window_frame_after MessageBox "$log_mark" || { echo "FAIL: the question was not drawn"; exit 1; }
shot question
mark
timeout 3 xdotool mousemove --sync $((box_x + box_w / 2 - 70)) $((box_y + box_h - 32)) || true
xdotool click 1
window_gone MessageBox || { echo "FAIL: the question stayed open"; exit 1; }

# ---- the pairing dialog: the steps, then the success button
window_named DonglePairDlg pair
poll 5 window_frame_after DonglePairDlg "$log_mark" || { echo "FAIL: the pairing dialog was not drawn"; exit 1; }
wait_new "$start_pairing"
shot pairing
succeeded_before=$(grep -c "km: pairing succeeded" "$log" || true)
# The success button (w/2 - 70, h - 56, w/2 + 70, h - 20) appears when the receiver reports the link.
button="$((pair_x - X + pair_w / 2 - 70)) $((pair_y - Y + pair_h - 56)) 140 36"
button_text() { text_extent "$1" $button | cut -dx -f1; }
if [ "$succeeded_before" -eq 0 ]; then
    [ "$(button_text pairing)" -eq 0 ] || { echo "FAIL: the success button is shown before the success"; exit 1; }
    echo "ok: the steps are shown, the success button is not"
fi
settled_in DonglePairDlg "km: pairing succeeded" 30
shot pairing-success
[ "$(button_text pairing-success)" -gt 40 ] || { echo "FAIL: the success button is not shown"; exit 1; }
echo "ok: the success button is shown"
# Inside the frame: the rounded corners show what lies behind the dialog.
[ "$(region_diff pairing pairing-success $((pair_x - X + 10)) $((pair_y - Y + 10)) $((pair_w - 20)) $((pair_h - 70)))" -eq 0 ] ||
    { echo "FAIL: the steps changed as well"; exit 1; }
echo "ok: the steps stay as they were"

# ---- closing it: the mouse is read through the receiver and shown
mark
timeout 3 xdotool mousemove --sync $((pair_x + pair_w / 2)) $((pair_y + pair_h - 38)) || true
xdotool click 1
window_gone DonglePairDlg || { echo "FAIL: the pairing dialog stayed open"; exit 1; }
echo "ok: the pairing dialog closed"
wait_new "^06 11 00" 10 # the device query answered
settled "km: refresh pages"
[ "$(grep -c "$start_pairing" "$log")" -eq 1 ] || { echo "FAIL: the start-pairing command went out more than once"; exit 1; }
echo "ok: the start-pairing command went out once"
card_shown() { [ "$(battery paired)" -gt 150 ] && [ "$(connection_label paired | cut -dx -f1)" -gt 40 ]; }
screen_until 5 paired card_shown || { echo "FAIL: the card does not show the battery and the connection"; exit 1; }
echo "ok: the card shows the battery ($(battery paired) pixels) and the connection ($(connection_label paired))"
[ "$(db "select count(*) from t_profile_data")" -eq 4 ] &&
    [ "$(db "select value from t_configdata where profile = 1 and key = 'report_rate'")" != "" ] ||
    { echo "FAIL: the database holds no profiles read from the mouse"; exit 1; }
echo "ok: the database holds the mouse's profiles"

# ---- its pages open, with the profile button
mark
click_at 640 400
settled "km: dev_type 11: 102"
shot pages
[ "$(text_extent pages 1132 742 100 26 | cut -dx -f1)" -gt 40 ] || { echo "FAIL: no profile button"; exit 1; }
echo "ok: the mouse's pages are open"
