#!/usr/bin/env bash
# Idle cost of kestry-mouse --simulate with the mouse connected, under Xvfb +
# openbox on a session bus with a tray host (the test watcher): CPU time as a
# percentage of one core and wake-ups per second (voluntary and involuntary
# context switches of all its threads), over SECONDS with the window shown,
# then over SECONDS after the close button hid it into the tray.
#   bench/app/idle_tray.sh build/bin/kestry-mouse build/tests/km-test-watcher [SECONDS]
# Runs itself again inside dbus-run-session.
set -euo pipefail
program=$(readlink -f "$1")
watcher=$(readlink -f "$2")
seconds=${3:-10}
if [ -z "${KM_BENCH_SESSION:-}" ]; then
    command -v dbus-run-session >/dev/null 2>&1 || { echo "dbus-run-session is missing"; exit 1; }
    KM_BENCH_SESSION=1 exec dbus-run-session -- "$0" "$program" "$watcher" "$seconds"
fi
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../../tests/e2e/platform_demo/x_session.sh"
need Xvfb xdotool openbox

start_x 1920x1080
openbox >/dev/null 2>&1 &
keep_pid $!
work=$(mktemp -d)
export XDG_RUNTIME_DIR=$work/run XDG_DATA_HOME=$work/data XDG_CONFIG_HOME=$work/config
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
"$watcher" >"$work/watcher.log" 2>&1 &
keep_pid $!
until grep -q "watcher ready" "$work/watcher.log"; do sleep 0.05; done
sleep 0.5  # openbox takes the screen

"$program" --simulate >/dev/null 2>&1 &
pid=$!
keep_pid $pid
until grep -q "registered org.kde.StatusNotifierItem-$pid-" "$work/watcher.log"; do
    kill -0 "$pid" 2>/dev/null || { echo "the program ended"; exit 1; }
    sleep 0.05
done
wid=$(timeout 5 xdotool search --sync --onlyvisible --name "^Kestry Mouse$" | head -n1)
sleep 2  # past the start: the first read of the mouse, the first paints

# Nanoseconds on a processor, all threads (the scheduler's own account, finer than clock ticks).
cpu_ns() { cat /proc/"$pid"/task/*/schedstat | awk '{s += $1} END {printf "%.0f", s}'; }
switches() { cat /proc/"$pid"/task/*/status | awk '/ctxt_switches/ {s += $2} END {print s}'; }
measure()
{
    local t0 w0 t1 w1
    t0=$(cpu_ns) w0=$(switches)
    sleep "$seconds"
    t1=$(cpu_ns) w1=$(switches)
    printf 'idle, %s: %s %% of a core, %s wake-ups/s (over %s s)\n' "$1" \
        "$(awk -v a="$t0" -v b="$t1" -v s="$seconds" 'BEGIN {printf "%.3f", 100 * (b - a) / 1e9 / s}')" \
        "$(awk -v a="$w0" -v b="$w1" -v s="$seconds" 'BEGIN {printf "%.1f", (b - a) / s}')" "$seconds"
}

measure "window shown"
eval "$(xdotool getwindowgeometry --shell "$wid")"
xdotool mousemove $((X + 1245)) $((Y + 25)) click 1
tries=0
while xdotool search --onlyvisible --name "^Kestry Mouse$" >/dev/null 2>&1; do
    tries=$((tries + 1))
    [ "$tries" -le 100 ] || { echo "the close button did not hide the window"; exit 1; }
    sleep 0.05
done
xdotool mousemove 0 0
sleep 1
measure "hidden in the tray"
rm -rf "$work"
