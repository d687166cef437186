#!/bin/bash
# kestry-mouse --simulate on Xvfb + openbox: the settings button opens the
# settings dialog; choosing the other language there changes the main
# window's texts; "start at login" writes the autostart entry, and the
# program started by the entry's own command line shows no window.
set -eu
program=$1
out=$2
. "$(dirname "$0")/../platform_demo/x_session.sh"
. "$(dirname "$0")/program_session.sh"
need Xvfb xdotool openbox convert compare gio
mkdir -p "$out"
log=$out/settings-dialog.log
start_desktop
settings_file="$XDG_CONFIG_HOME/Kestry Mouse/settings.ini"
entry="$XDG_CONFIG_HOME/autostart/kestry-mouse.desktop"
start_program "$log" --simulate
main_window
wait_log "km: refresh pages"

# eventually COMMAND...: true once the command succeeds, trying for up to 5 s.
eventually()
{
    local tries=0
    until "$@"; do
        tries=$((tries + 1))
        [ "$tries" -le 100 ] || return 1
        sleep 0.05
    done
}

# stored_language: the language id the settings hold.
stored_language()
{
    sed -n 's/^LCID=//p' "$settings_file"
}
# bottom_line FILE: the main window's bottom line (outside the dialog) as a picture.
bottom_line()
{
    import -window root -crop 600x30+$((X + 340))+$((Y + 740)) +repage "$1"
}

bottom_line "$out/bottom-before.png"
click_client 1183 25 # the settings button
dialog=$(wait_window "^ Setting Window$")
[ -n "$dialog" ] || { echo "FAIL: the settings button opened no dialog"; cat "$log"; exit 1; }
eval "$(xdotool getwindowgeometry --shell "$dialog" | sed 's/^/D/')"
echo "ok: the settings dialog is open (${DWIDTH}x${DHEIGHT})"
[ "$DWIDTH" -eq 800 ] && [ "$DHEIGHT" -eq 500 ] || { echo "FAIL: the dialog is ${DWIDTH}x${DHEIGHT}"; exit 1; }
import -window root "$out/settings-dialog.png"

# dialog_click X Y: a left click at a point of the dialog's client area.
dialog_click()
{
    xdotool mousemove $((DX + $1)) $((DY + $2))
    sleep 0.15
    xdotool click 1
    sleep 0.3
}

# The language list: the other language (row 0 Chinese, row 1 English).
before=$(stored_language)
[ "$before" = "2052" ] && row=1 || row=0
dialog_click 460 125
eventually xdotool search --onlyvisible --name "^ComboWnd$" >/dev/null 2>&1 ||
    { echo "FAIL: the language list did not open"; exit 1; }
import -window root "$out/settings-dialog-languages.png"
dialog_click 400 $((142 + 6 + 15 + 30 * row))
language_changed() { [ -n "$(stored_language)" ] && [ "$(stored_language)" != "$before" ]; }
eventually language_changed || { echo "FAIL: the language stayed $before"; exit 1; }
echo "ok: the language changed from $before to $(stored_language)"
# bottom_line_changed: the main window has drawn its bottom line again, in the other language.
bottom_line_changed()
{
    bottom_line "$out/bottom-after.png"
    differing=$(compare -metric AE "$out/bottom-before.png" "$out/bottom-after.png" null: 2>&1 || true)
    [ "${differing%% *}" -gt 100 ]
}
eventually bottom_line_changed || { echo "FAIL: the main window's bottom line did not change ($differing)"; exit 1; }
echo "ok: the main window's texts changed ($differing pixels of its bottom line)"
import -window root "$out/settings-dialog-other-language.png"

# Start at login: the entry appears; then the dialog closes.
dialog_click 400 185
eventually test -f "$entry" || { echo "FAIL: no autostart entry at $entry"; exit 1; }
grep -q "^Exec=.*-autorun" "$entry" || { echo "FAIL: the entry does not start hidden:"; cat "$entry"; exit 1; }
echo "ok: the autostart entry: $(grep '^Exec=' "$entry")"
dialog_click 775 25
dialog_gone() { ! xdotool search --onlyvisible --name "^ Setting Window$" >/dev/null 2>&1; }
eventually dialog_gone || { echo "FAIL: the dialog stayed"; exit 1; }
echo "ok: the dialog closed"

"$program" --quit
status=0
wait "$app_pid" || status=$?
[ "$status" -eq 0 ] || { echo "FAIL: --quit ended the program with $status"; exit 1; }

# The desktop's start at login: the entry's own command line.
gio launch "$entry" >"$out/autostart.log" 2>&1
window_exists() { xdotool search --name "^Kestry Mouse$" >/dev/null 2>&1; }
eventually window_exists || { echo "FAIL: the entry started no program"; cat "$out/autostart.log"; exit 1; }
no_visible_window || { echo "FAIL: the start from the entry showed the window"; exit 1; }
echo "ok: the start from the entry runs without a visible window"
"$program" --quit
window_gone() { ! window_exists; }
eventually window_gone || { echo "FAIL: --quit did not end the program started by the entry"; exit 1; }
echo "ok: --quit ended it"
