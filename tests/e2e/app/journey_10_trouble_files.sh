#!/bin/bash
# Journey 10, trouble with files: the database file damaged between two starts,
# and a profile file that is not XML imported through the profile pop-up and
# the desktop's file chooser (zenity, driven by its keyboard). Each time a
# message box says what happened; the program keeps running and answering
# clicks; the damaged file is kept aside byte for byte and a new database
# keeps the user's changes; the failed import changes no database row.
set -eu
program=$1
out=$2
. "$(dirname "$0")/../platform_demo/x_session.sh"
. "$(dirname "$0")/program_session.sh"
need Xvfb xdotool openbox convert sqlite3 zenity xprop
mkdir -p "$out"
rm -f "$out"/*.png "$out"/*.log
# No session bus: no desktop portal, so the program's file chooser is zenity.
unset DBUS_SESSION_BUS_ADDRESS
export NO_AT_BRIDGE=1

# frame_of TITLE [LINE]: true when the window titled TITLE showed a frame after line LINE.
frame_of()
{
    awk -v from="${2:-${log_mark:-0}}" -v t="km: frame [0-9]+ $1\$" 'NR > from && $0 ~ t { f = 1; exit } END { exit !f }' "$log"
}

# message_box NAME: the message box is open and shows a message; screenshot NAME. Sets B*.
message_box()
{
    box=$(find_window MessageBox)
    [ -n "$box" ] || fail "no message box"
    eval "$(xdotool getwindowgeometry --shell "$box" | sed 's/^/B/')"
    poll 5 frame_of MessageBox || fail "the message box showed no frame"
    message_lit()
    {
        lit=$(bright_pixels $((BX + 20)) $((BY + 50)) $((BWIDTH - 40)) $((BHEIGHT - 100)))
        [ "$lit" -gt 300 ]
    }
    poll 5 message_lit || fail "the message box shows no message ($lit light pixels)"
    shot "$1"
    echo "ok: a message box says what happened ($lit light pixels of text)"
}
close_box()
{
    pointer_to $((BX + BWIDTH / 2)) $((BY + BHEIGHT - 32))
    xdotool click 1
    poll 5 gone MessageBox || fail "the message box's button did not close it"
}

# pick_mouse_and_dpi_tab: the mouse's card, then the DPI tab.
pick_mouse_and_dpi_tab()
{
    mark
    tap 640 400
    wait_new "km: dev_type 11: 102"
    mark
    tap 95 270
    poll 5 frame_after "$log_mark" || fail "no frame after the DPI tab"
}

# choose_file PATH: types PATH into the open file chooser's location field and presses Enter
# until the chooser takes it (its location completion takes the first Enter).
choose_file()
{
    local chooser attempt
    chooser=$(find_window Import)
    [ -n "$chooser" ] || fail "no file chooser"
    for attempt in 1 2 3 4; do
        gone Import && return 0
        xdotool windowactivate --sync "$chooser" 2>/dev/null || return 0
        [ "$(xdotool getactivewindow 2>/dev/null)" = "$chooser" ] || continue
        if [ "$attempt" -eq 1 ]; then
            xdotool key --clearmodifiers ctrl+l
            xdotool type --delay 15 "$1"
        fi
        xdotool key --clearmodifiers Return
        poll 2 gone Import && return 0
    done
    fail "the file chooser did not take $1"
}

start_desktop

# ---- a first start: the user changes the report rate; the program is quit in order
log=$out/first-start.log
start_program "$log" --simulate --sim-log
main_window
settled "km: refresh pages" 20
pick_mouse_and_dpi_tab
tap 438 404 # 250 Hz
poll 5 stored_is report_rate 1 || fail "the report rate was not stored"
"$program" --quit
status=0
wait "$app_pid" || status=$?
[ "$status" -eq 0 ] || fail "--quit ended the program with $status"
rows=$(db "SELECT count(*) FROM t_configdata")
echo "ok: the first start left a database of $rows settings rows"

# ---- the database damaged before the next start: its first 8 KiB overwritten
yes "a disk fault wrote this" | head -c 8192 | dd of="$database" conv=notrunc status=none
cp "$database" "$home/damaged-copy.db"
log=$out/damaged-start.log
log_mark=0
start_program "$log" --simulate --sim-log
main_window
wait_new "km: database notice: .*$database.damaged" 20
message_box 01-damaged-database
alive
cmp -s "$database.damaged" "$home/damaged-copy.db" || fail "the damaged file was not kept as it was"
[ "$(db "PRAGMA quick_check")" = ok ] || fail "the new database is not sound"
echo "ok: the damaged file is kept beside as $(basename "$database.damaged"), a new database started"
close_box
alive
pick_mouse_and_dpi_tab
tap 565 404 # 500 Hz
poll 5 stored_is report_rate 2 || fail "the new database does not keep a change"
shot 02-new-database-works
echo "ok: the window answers and the new database keeps what the user changes"

# ---- a profile file that is not XML
printf 'report_rate = 3\nthese are notes, not a profile\n' >"$home/not-a-profile.xml"
before=$(db "SELECT profile, key, value FROM t_configdata ORDER BY config_id; SELECT * FROM t_key_macro_data")
tap 1195 755 # the profile button
popup=$(find_window ProfileDlg)
[ -n "$popup" ] || fail "the profile button opened no pop-up"
eval "$(xdotool getwindowgeometry --shell "$popup" | sed 's/^/P/')"
mark
pointer_to $((PX + 35)) $((PY + 184)) # Import
xdotool click 1
chooser=$(find_window Import)
[ -n "$chooser" ] || fail "the import opened no file chooser"
# Asked for with the main window as its parent, the chooser is modal.
xprop -id "$chooser" _NET_WM_STATE | grep -q _NET_WM_STATE_MODAL || fail "the file chooser is not modal"
echo "ok: the file chooser is open, modal"
shot 03-file-chooser
choose_file "$home/not-a-profile.xml"
message_box 04-not-xml
alive
after=$(db "SELECT profile, key, value FROM t_configdata ORDER BY config_id; SELECT * FROM t_key_macro_data")
[ "$before" = "$after" ] || fail "the failed import changed the database"
echo "ok: the failed import changed no database row"
close_box
# A later click acts: the DPI page's 1000 Hz.
tap 695 404
poll 5 stored_is report_rate 3 || fail "the window no longer answers clicks"
alive
echo "ok: the window still answers clicks"
