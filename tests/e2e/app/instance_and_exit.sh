#!/bin/bash
# A second start exits 0 within a second and brings the first one's window
# back; -autorun starts without a visible window; --quit and SIGTERM end the
# program with status 0 and its database intact.
set -eu
program=$1
out=$2
cli=$(dirname "$program")/kestry-mouse-cli
. "$(dirname "$0")/../platform_demo/x_session.sh"
. "$(dirname "$0")/program_session.sh"
need Xvfb xdotool openbox
mkdir -p "$out"
log=$out/instance.log
start_desktop
start_program "$log" --simulate
main_window
wait_log "km: refresh pages"

# Close: without a tray host the window is minimised, never stranded.
click_client 1245 25
no_visible_window || { echo "FAIL: the window is still shown after close"; exit 1; }
echo "ok: closed out of sight"

t0=$(date +%s%3N)
"$program" --simulate
status=$?
t1=$(date +%s%3N)
[ "$status" -eq 0 ] || { echo "FAIL: the second start ended with $status"; exit 1; }
[ $((t1 - t0)) -lt 1000 ] || { echo "FAIL: the second start took $((t1 - t0)) ms"; exit 1; }
echo "ok: the second start ended with 0 after $((t1 - t0)) ms"
wid=$(wait_window "^Kestry Mouse$")
[ -n "$wid" ] || { echo "FAIL: the second start did not bring the window back"; exit 1; }
echo "ok: the window is back"

# SIGTERM: the orderly exit, status 0, the database still sound.
kill -TERM "$app_pid"
status=0
wait "$app_pid" || status=$?
[ "$status" -eq 0 ] || { echo "FAIL: SIGTERM ended the program with $status"; cat "$log"; exit 1; }
echo "ok: SIGTERM ended the program with 0"
"$cli" --db "$database" settings >"$out/settings.txt" || { echo "FAIL: the database cannot be read"; exit 1; }
grep -q "^report_rate=" "$out/settings.txt" || { echo "FAIL: the database has no settings"; exit 1; }
echo "ok: the database is intact"

# -autorun: running, nothing shown; --quit ends it.
start_program "$out/autorun.log" -autorun --simulate
sleep 1.5
kill -0 "$app_pid" || { echo "FAIL: -autorun did not keep running"; exit 1; }
no_visible_window || { echo "FAIL: -autorun showed the window"; exit 1; }
echo "ok: -autorun runs without a visible window"
"$program" --quit
status=0
wait "$app_pid" || status=$?
[ "$status" -eq 0 ] || { echo "FAIL: --quit ended the program with $status"; exit 1; }
echo "ok: --quit ended the running program with 0"
