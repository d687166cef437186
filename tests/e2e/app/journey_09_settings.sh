#!/bin/bash
# Journey 9, the settings: in the settings dialog the language goes to Chinese
# and back (the texts on screen change, then return), "start at login" writes
# and removes the autostart entry, the close button is set to the tray; the
# window closes into the tray while its item stays registered, comes back by
# the item's Activate (as the panel calls it) and ends by the tray menu's exit
# item. Settings changed right before that exit, while the mouse answers
# slowly, still reach the wire and the database, and the program ends with 0.
# Runs itself again inside dbus-run-session, with the test watcher as the tray host.
set -eu
program=$1
out=$2
build=$3
if [ -z "${KM_JOURNEY_SESSION:-}" ]; then
    command -v dbus-run-session >/dev/null 2>&1 || { echo "skipped: dbus-run-session is missing"; exit 77; }
    KM_JOURNEY_SESSION=1 exec dbus-run-session -- "$0" "$@"
fi
. "$(dirname "$0")/../platform_demo/x_session.sh"
. "$(dirname "$0")/program_session.sh"
need Xvfb xdotool openbox gdbus convert compare sqlite3
mkdir -p "$out"
rm -f "$out"/*.png "$out"/*.log
log=$out/journey.log
watcher=$build/tests/km-test-watcher
[ -x "$watcher" ] || { echo "skipped: $watcher is not built"; exit 77; }

# frame_of TITLE: true when the window titled TITLE showed a frame after the mark.
frame_of()
{
    awk -v from="${log_mark:-0}" -v t="km: frame [0-9]+ $1\$" 'NR > from && $0 ~ t { f = 1; exit } END { exit !f }' "$log"
}

# click_in LEFT TOP X Y: a click at (X, Y) of the window whose client area starts at (LEFT, TOP).
click_in()
{
    pointer_to $(($1 + $3)) $(($2 + $4))
    xdotool click 1
}

# crop NAME LEFT TOP WIDTH HEIGHT: that part of the screen in $out/NAME.png.
crop()
{
    import -window root -crop "$4x$5+$2+$3" +repage "$out/$1.png"
}

# differing A B: the count of pixels that differ between two crops.
differing()
{
    local n
    n=$(compare -metric AE "$out/$1.png" "$out/$2.png" null: 2>&1 || true)
    echo "${n%% *}"
}

# texts_now NAME: the main window's bottom line and the dialog's rows of choices as they are
# shown now, with the pointer on an empty part of the dialog (no hover). The version row is left
# out: after a language change it shows the label's text in front of the version.
texts_now()
{
    pointer_to $((DX + 100)) $((DY + 450))
    crop "$1-bottom" $((X + 340)) $((Y + 740)) 600 30
    crop "$1-dialog" $((DX + 210)) $((DY + 100)) 480 290
}
# texts_differ_from NAME: both parts differ from NAME's (more than 300 pixels each).
texts_differ_from()
{
    texts_now now
    [ "$(differing "$1-bottom" now-bottom)" -gt 300 ] && [ "$(differing "$1-dialog" now-dialog)" -gt 300 ]
}
# texts_match NAME: both parts are as NAME's again (a few pixels of tolerance).
texts_match()
{
    texts_now now
    [ "$(differing "$1-bottom" now-bottom)" -lt 20 ] && [ "$(differing "$1-dialog" now-dialog)" -lt 20 ]
}

setting()
{
    sed -n "s/^$1=//p" "$XDG_CONFIG_HOME/Kestry Mouse/settings.ini" 2>/dev/null
}
setting_is()
{
    [ "$(setting "$1")" = "$2" ]
}
item_owned()
{
    gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
        --method org.freedesktop.DBus.NameHasOwner "$item" 2>/dev/null | grep -q true
}

start_desktop
entry="$XDG_CONFIG_HOME/autostart/kestry-mouse.desktop"
fifo=$home/sim-control
"$watcher" >"$out/watcher.log" 2>&1 &
keep_pid $!
poll 10 grep -q "watcher ready" "$out/watcher.log" || fail "the tray host did not start"

mark
start_program "$log" --simulate --sim-log --sim-control "$fifo"
main_window
settled "km: refresh pages" 20
item="org.kde.StatusNotifierItem-$app_pid-1"
poll 10 grep -q "registered $item" "$out/watcher.log" || fail "the tray item did not register"
echo "ok: the tray item registered as $item"

# ---- the settings dialog
mark
tap 1183 25 # the settings button
dialog=$(find_window " Setting Window")
[ -n "$dialog" ] || fail "the settings button opened no dialog"
eval "$(xdotool getwindowgeometry --shell "$dialog" | sed 's/^/D/')"
poll 5 frame_of " Setting Window" || fail "the dialog showed no frame"
texts_now english
shot 01-settings-dialog
echo "ok: the settings dialog is open"

# Chinese: row 0 of the language list (rows of 30 from 6 + 15 below the list's top at 142).
mark
click_in "$DX" "$DY" 460 125
poll 5 visible ComboWnd >/dev/null || fail "the language list did not open"
shot 02-language-list
click_in "$DX" "$DY" 400 163
wait_new "km: language texts of 2052 applied"
poll 5 setting_is LCID 2052 || fail "the language stored is $(setting LCID), not 2052"
poll 5 texts_differ_from english || fail "the texts did not change to Chinese"
shot 03-chinese
echo "ok: the dialog and the main window show Chinese"

# Back to English (row 1): the texts are those of the start again.
mark
click_in "$DX" "$DY" 460 125
poll 5 visible ComboWnd >/dev/null || fail "the language list did not open again"
click_in "$DX" "$DY" 400 193
wait_new "km: language texts of 1033 applied"
poll 5 setting_is LCID 1033 || fail "the language stored is $(setting LCID), not 1033"
poll 5 texts_match english || fail "the English texts did not come back"
echo "ok: back in English, the texts are as before"

# Start at login: the autostart entry appears, starting the program hidden; it goes when turned off.
click_in "$DX" "$DY" 400 185
poll 5 test -f "$entry" || fail "no autostart entry at $entry"
grep -q "^Exec=.*kestry-mouse.* -autorun$" "$entry" || fail "the entry does not start hidden: $(cat "$entry")"
shot 04-start-at-login
echo "ok: the autostart entry: $(grep '^Exec=' "$entry")"
click_in "$DX" "$DY" 400 185
poll 5 test ! -e "$entry" || fail "the autostart entry stayed after turning it off"
echo "ok: turned off, the autostart entry is gone"

# The close button: "exit the program" is stored, then "to the tray" again.
click_in "$DX" "$DY" 400 311
poll 5 setting_is exit_mode 1 || fail "exit mode is $(setting exit_mode) after choosing exit"
click_in "$DX" "$DY" 400 281
poll 5 setting_is exit_mode 0 || fail "exit mode is $(setting exit_mode) after choosing the tray"
shot 05-close-to-tray
echo "ok: the close button hides to the tray"
click_in "$DX" "$DY" 775 25
poll 5 gone " Setting Window" || fail "the settings dialog stayed"

# ---- the tray
tap 1245 25 # close
poll 5 gone "Kestry Mouse" || fail "close left the window shown"
item_owned || fail "the tray item went with the window"
gdbus call --session --dest "$item" --object-path /StatusNotifierItem --method org.freedesktop.DBus.Properties.Get \
    org.kde.StatusNotifierItem Id >/dev/null || fail "the tray item does not answer"
shot 06-in-the-tray
echo "ok: closed into the tray, the item is still there"

mark
gdbus call --session --dest "$item" --object-path /StatusNotifierItem \
    --method org.kde.StatusNotifierItem.Activate 0 0 >/dev/null
[ -n "$(find_window "Kestry Mouse")" ] || fail "Activate did not bring the window back"
poll 5 frame_of "Kestry Mouse" || fail "the window came back without a frame"
shot 07-back-from-the-tray
echo "ok: Activate brought the window back"

# ---- changes right before the tray menu's exit, the mouse answering 400 ms late
mark
tap 640 400 # the mouse's card
wait_new "km: dev_type 11: 102"
mark
tap 95 270 # the DPI tab
poll 5 frame_after "$log_mark" || fail "no frame after the DPI tab"
shot 08-dpi-tab
echo "slow 0 400" >"$fifo"
wait_new "km: sim: slow 0 400"
mark
tap 438 404 # 250 Hz
poll 5 stored_is report_rate 1 || fail "the report rate stored is $(stored report_rate)"
tap 474 532 # lift-off 1.0 mm
poll 5 stored_is liftoff_height 0 || fail "the lift-off stored is $(stored liftoff_height)"
gdbus call --session --dest "$item" --object-path /MenuBar --method com.canonical.dbusmenu.Event \
    1 clicked '<int32 0>' 0 >/dev/null
status=0
wait "$app_pid" || status=$?
[ "$status" -eq 0 ] || fail "the tray menu's exit ended the program with $status"
echo "ok: the tray menu's exit ended the program with 0"
line_after_mark "^06 13 02 00 00 02 01" >/dev/null || fail "the 250 Hz report never reached the mouse"
line_after_mark "^06 13 02 00 00 06 00" >/dev/null || fail "the lift-off report queued at the exit was lost"
echo "ok: both reports queued before the exit reached the wire"
stored_is report_rate 1 && stored_is liftoff_height 0 || fail "the database lost a change made at the exit"
echo "ok: the database holds both changes"
! item_owned || fail "the tray item outlived the program"
echo "ok: the tray item went with the program"
