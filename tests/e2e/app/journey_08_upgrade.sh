#!/bin/bash
# A user's journey through a firmware upgrade: a download server on the loopback interface
# offers mouse firmware 1.2.8 for the simulated mouse's 1.2.7. The question after the first
# read is put off; on the settings page the user asks for updates, agrees, confirms the notice,
# and watches the flash; the mouse restarts with the new firmware, is read again, and the
# settings page shows 1.2.8, for which the server has nothing newer.
set -eu
program=$1
out=$2
. "$(dirname "$0")/../platform_demo/x_session.sh"
. "$(dirname "$0")/program_session.sh"
need Xvfb xdotool openbox convert python3 zip
mkdir -p "$out"
rm -f "$out"/*
log=$out/upgrade.log
start_desktop

# ---- the download server: the version file and the package holding the image
srv=$home/server
folder=$srv/firmware-upgrade/kestry/km01/release
mkdir -p "$folder"
printf '1.2.8\r\n' >"$folder/mouse_version"
# The image of the simulated mouse's firmware: its version in the first line.
{ printf 'KMFW 1.2.8\n'; head -c 200000 /dev/urandom; } >"$home/mouse_1.2.8_fota.fwimg"
(cd "$home" && zip -q "$folder/mouse_1.2.8_fota.zip" mouse_1.2.8_fota.fwimg)
python3 -u -m http.server 0 --bind 127.0.0.1 --directory "$srv" >"$out/server.out" 2>"$out/server.log" &
keep_pid $!
poll 10 grep -q "port [0-9]" "$out/server.out" || { echo "FAIL: the download server did not start"; exit 1; }
port=$(sed -n 's/.* port \([0-9]*\) .*/\1/p' "$out/server.out" | head -n1)
served() { grep -q "\"GET /firmware-upgrade/kestry/km01/release/*$1 HTTP/1.1\" 200" "$out/server.log"; }

# The simulated flash tool takes a moment per tenth, so that its progress can be seen.
export KM_FWFLASH_STEP_MS=400
start_program "$log" --simulate --sim-log --download-server "http://127.0.0.1:$port/"
main_window

# Layout facts (client coordinates): the settings tab in the tab bar; on the settings page the
# mouse firmware row with its label and its "Check for updates" button; a message box's
# buttons 32 above its bottom edge (one button centred, two at the centre -/+ 70).
settings_tab="95 454"
label="265 150 160 28" # "Mouse firmware: 1.2.7"
last_digit_x=404
box_button() # [LEFT|RIGHT|ONE]: clicks a button of the open message box
{
    local x=$((box_w / 2))
    [ "${1:-ONE}" = LEFT ] && x=$((box_w / 2 - 70))
    [ "${1:-ONE}" = RIGHT ] && x=$((box_w / 2 + 70))
    timeout 3 xdotool mousemove --sync $((box_x + x)) $((box_y + box_h - 32)) || true
    xdotool click 1
    # This box, that is: the next one may follow at once.
    poll 10 eval "! xdotool getwindowname $box_id >/dev/null 2>&1" || { echo "FAIL: the message box stayed open"; exit 1; }
}
box_shown() # NAME: waits for the message box and its first frame after the mark, then a shot
{
    window_named MessageBox box 20
    poll 5 window_frame_after MessageBox "$log_mark" || { echo "FAIL: the message box was not drawn"; exit 1; }
    shot "$1"
}
open_settings() # NAME: the mouse's pages, then the settings tab, in shot NAME
{
    mark
    click_at 640 400
    settled "km: dev_type 11: 102"
    mark
    click_at $settings_tab
    poll 5 frame_after "$log_mark" || { echo "FAIL: no frame after the settings tab's click"; exit 1; }
    label_drawn() { [ "$(text_extent "$1" $label | cut -dx -f1)" -gt 100 ]; }
    screen_until 5 "$1" label_drawn "$1" || { echo "FAIL: the settings page shows no mouse firmware"; exit 1; }
}

# ---- the first read: version 1.2.7, and the question; the user puts it off
log_mark=0
wait_new "km: GetMouseData version 1.2.7," 20
box_shown question-automatic
served //mouse_version || { echo "FAIL: the server was not asked for the mouse version"; exit 1; }
echo "ok: the question follows the server's mouse_version"
box_button RIGHT # Cancel
served "mouse_1.2.8_fota.zip" && { echo "FAIL: the package was downloaded though the user said no"; exit 1; }
echo "ok: nothing downloaded"

# ---- the settings page: 1.2.7; the user asks for updates and agrees
open_settings settings-before
mark
click_at 563 164 # Check for updates
box_shown question-requested
mark
box_button LEFT # OK
# The download, its progress reported to the window up to 100 %, then the notice before the flash.
box_shown notice
served "/mouse_1.2.8_fota.zip" || { echo "FAIL: the package was not asked for"; exit 1; }
progress=$(awk -v from="$log_mark" 'NR > from && /^km: download progress / { print $4 }' "$log" | tr '\n' ' ')
case " $progress" in
*" 100 ") echo "ok: the download's progress: $progress" ;;
*) echo "FAIL: the download's progress did not reach 100: $progress"; exit 1 ;;
esac
sorted=$(echo "$progress" | tr ' ' '\n' | grep . | sort -n | tr '\n' ' ')
[ "$sorted" = "$progress" ] || { echo "FAIL: the download's progress went back: $progress"; exit 1; }
mark
box_button ONE

# ---- the flash: the burn window's progress bar fills
window_named UpgradeDlg burn 10
bar() { colour_pixels "$1" $((burn_x - X)) $((burn_y - Y)) "$burn_w" "$burn_h" 255 75 0 15; }
counts=""
n=0
while xdotool search --onlyvisible --name "^UpgradeDlg\$" >/dev/null 2>&1 && [ "$n" -lt 100 ]; do
    n=$((n + 1))
    shot "burning-$n"
    counts="$counts $(bar "burning-$n")"
done
echo "ok: the bar's orange pixels during the flash:$counts"
grep -q "km: burn tool ended, outcome 0, exit 0" "$log" || { echo "FAIL: the flash did not succeed"; exit 1; }
full=$(echo "$counts" | tr ' ' '\n' | sort -n | tail -n1)
partial=""
n=0
for c in $counts; do
    n=$((n + 1))
    [ "$c" -gt $((full / 10)) ] && [ "$c" -lt $((full * 9 / 10)) ] && { partial=$n; break; }
done
[ -n "$partial" ] || { echo "FAIL: the bar was never seen part-way filled"; exit 1; }
cp "$out/burning-$partial.png" "$out/burning.png"
rm -f "$out"/burning-*.png
echo "ok: the bar was seen part-way ($(echo "$counts" | cut -d' ' -f$((partial + 1))) of $full pixels)"
sorted=$(echo "$counts" | tr ' ' '\n' | grep . | sort -n | tr '\n' ' ')
[ "$sorted" = "$(echo "$counts" | tr ' ' '\n' | grep . | tr '\n' ' ')" ] ||
    { echo "FAIL: the bar went back:$counts"; exit 1; }

# ---- the finished message; then the mouse, restarted with its new firmware, is read again
box_shown finished
mark
box_button ONE
wait_new "km: GetMouseData version 1.2.8," 20
echo "ok: the mouse reports 1.2.8"
settled "km: refresh pages"
open_settings settings-after
same=$(region_diff settings-before settings-after 265 150 $((last_digit_x - 265)) 28)
changed=$(region_diff settings-before settings-after $last_digit_x 150 20 28)
[ "$same" -eq 0 ] && [ "$changed" -gt 10 ] ||
    { echo "FAIL: the label did not change in its last digit only ($same, $changed)"; exit 1; }
echo "ok: the settings page shows the new version (its last digit changed)"

# ---- nothing newer now
mark
click_at 563 164 # Check for updates
box_shown up-to-date
[ "$(grep -c "mouse_1.2.8_fota.zip" "$out/server.log")" -eq 1 ] || { echo "FAIL: the package was fetched again"; exit 1; }
box_button ONE
echo "ok: the server has nothing newer"
