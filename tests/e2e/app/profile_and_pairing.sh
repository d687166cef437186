#!/bin/bash
# kestry-mouse on Xvfb + openbox: the profile pop-up opens right above the
# profile button and a click on a profile makes it current; on the simulated
# receiver without its mouse, the pairing dialog reaches its success button and
# closing it brings the connected mouse into view.
set -eu
program=$1
out=$2
. "$(dirname "$0")/../platform_demo/x_session.sh"
. "$(dirname "$0")/program_session.sh"
need Xvfb xdotool openbox convert
mkdir -p "$out"

# wait_for_window NAME: the id of the visible window with that name, or FAIL.
wait_for_window()
{
    local id
    id=$(wait_window "^$1\$")
    [ -n "$id" ] || { echo "FAIL: no $1 window"; cat "$log"; exit 1; }
    echo "$id"
}

# gone NAME: true once no visible window has that name (within 5 s).
gone()
{
    for _ in $(seq 1 50); do
        xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1 || return 0
        sleep 0.1
    done
    return 1
}

start_desktop

# ---- the profile pop-up, on the mouse's cable
# The reports the simulated devices receive are logged; 06 11 ends a device query that succeeded.
log=$out/profile-popup.log
start_program "$log" --simulate --sim-log
main_window
wait_log "^06 11 00"
sleep 0.5
click_client 640 400
wait_log "km: dev_type 11: 102"
sleep 0.5
# The profile button sits at the bottom right: (w - 150, h - 38, w - 20, h - 12).
click_client 1195 755
popup=$(wait_for_window ProfileDlg)
eval "$(xdotool getwindowgeometry --shell "$popup" | sed 's/^/P/')"
[ "$PX" -eq $((X + 1130)) ] && [ "$PY" -eq $((Y + 742 - 210)) ] && [ "$PWIDTH" -eq 130 ] && [ "$PHEIGHT" -eq 205 ] ||
    { echo "FAIL: the pop-up is ${PWIDTH}x${PHEIGHT} at ($PX, $PY), the button at ($((X + 1130)), $((Y + 742)))"; exit 1; }
echo "ok: the pop-up is right above the profile button"
import -window root "$out/profile-popup.png"
# The third profile: rows of 36 pixels from (10, 10) in the pop-up.
xdotool mousemove $((PX + 65)) $((PY + 10 + 72 + 18))
sleep 0.15
xdotool click 1
wait_log "km: profile 3 is current"
gone ProfileDlg || { echo "FAIL: the pop-up stayed open"; exit 1; }
echo "ok: the pop-up closed"
kill -KILL "$app_pid"
wait "$app_pid" 2>/dev/null || true

# ---- pairing, on the receiver whose mouse is not yet paired
rm -rf "$XDG_DATA_HOME" "$XDG_CONFIG_HOME"
log=$out/pairing.log
start_program "$log" --simulate=receiver-off --sim-log
main_window
wait_log "km: GetMouseData 22"  # the receiver answers, its mouse does not
sleep 0.5
# The home view's pairing button: (w - 170, h - 40, w - 20, h - 10); then the question's confirm button.
click_client 1185 755
box=$(wait_for_window MessageBox)
eval "$(xdotool getwindowgeometry --shell "$box" | sed 's/^/B/')"
xdotool mousemove $((BX + BWIDTH / 2 - 70)) $((BY + BHEIGHT - 32))
sleep 0.15
xdotool click 1
dialog=$(wait_for_window DonglePairDlg)
eval "$(xdotool getwindowgeometry --shell "$dialog" | sed 's/^/D/')"
tries=0
until grep -q "km: pairing succeeded" "$log"; do
    tries=$((tries + 1))
    [ "$tries" -le 800 ] || { echo "FAIL: no success within 40 s"; cat "$log"; exit 1; }
    sleep 0.05
done
echo "ok: pairing succeeded"
sleep 0.3
import -window root "$out/pairing-success.png"
# The success button, centred near the bottom: (w/2 - 70, h - 56, w/2 + 70, h - 20).
xdotool mousemove $((DX + DWIDTH / 2)) $((DY + DHEIGHT - 38))
sleep 0.15
xdotool click 1
gone DonglePairDlg || { echo "FAIL: the pairing dialog stayed open"; exit 1; }
echo "ok: the pairing dialog closed"
wait_log "^06 13 01 00 00 09"
[ "$(grep -c "^06 13 01 00 00 09" "$log")" -eq 1 ] || { echo "FAIL: the start-pairing command went out more than once"; exit 1; }
# The refresh after it finds the mouse through the receiver and reads it.
wait_log "^06 11 00"
sleep 0.5
import -window root "$out/after-pairing.png"
