#!/bin/bash
# On a session bus with a tray host: the program registers its icon; close
# hides the window into it; the icon's Activate (as a click on it) shows the
# window again; the icon's menu item ends the program with status 0.
# Runs itself again inside dbus-run-session.
set -eu
program=$1
out=$2
watcher=$3
if [ -z "${KM_TRAY_SESSION:-}" ]; then
    command -v dbus-run-session >/dev/null 2>&1 || { echo "skipped: dbus-run-session is missing"; exit 77; }
    KM_TRAY_SESSION=1 exec dbus-run-session -- "$0" "$@"
fi
. "$(dirname "$0")/../platform_demo/x_session.sh"
. "$(dirname "$0")/program_session.sh"
need Xvfb xdotool openbox gdbus
mkdir -p "$out"
log=$out/tray.log
start_desktop
"$watcher" >"$out/watcher.log" 2>&1 &
keep_pid $!
until grep -q "watcher ready" "$out/watcher.log"; do sleep 0.05; done

start_program "$log" --simulate
main_window
item="org.kde.StatusNotifierItem-$app_pid-1"
tries=0
until grep -q "registered $item" "$out/watcher.log"; do
    tries=$((tries + 1))
    [ "$tries" -le 100 ] || { echo "FAIL: the icon did not register:"; cat "$out/watcher.log"; exit 1; }
    sleep 0.05
done
echo "ok: the icon registered as $item"

click_client 1245 25
no_visible_window || { echo "FAIL: close left the window shown"; exit 1; }
echo "ok: close hid the window into the tray"

gdbus call --session --dest "$item" --object-path /StatusNotifierItem \
    --method org.kde.StatusNotifierItem.Activate 0 0 >/dev/null
wid=$(wait_window "^Kestry Mouse$")
[ -n "$wid" ] || { echo "FAIL: Activate did not show the window"; exit 1; }
echo "ok: Activate showed the window"

# The exported menu's one item: the event on its id leaves the program.
gdbus call --session --dest "$item" --object-path /MenuBar --method com.canonical.dbusmenu.Event \
    1 clicked '<int32 0>' 0 >/dev/null
status=0
wait "$app_pid" || status=$?
[ "$status" -eq 0 ] || { echo "FAIL: the menu's exit ended the program with $status"; cat "$log"; exit 1; }
echo "ok: the menu's exit ended the program with 0"
