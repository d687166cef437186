#!/usr/bin/env bash
# Start time, resident memory and idle CPU of kestry-mouse --simulate under
# Xvfb + openbox, with the same measure for peer configurators when they are
# installed (solaar, piper).
#   bench/app/start_and_memory.sh build/bin/kestry-mouse [RUNS]
# Start time: from exec until `xdotool search --onlyvisible --name NAME` finds
# the window (median of RUNS). Memory: VmRSS 2 s after the window appeared.
# Idle CPU: user+system ticks over 10 s with the window shown, then hidden.
set -euo pipefail
program=$(readlink -f "$1")
runs=${2:-10}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../../tests/e2e/platform_demo/x_session.sh"
need Xvfb xdotool openbox

start_x 1920x1080
openbox >/dev/null 2>&1 &
keep_pid $!
sleep 0.5
work=$(mktemp -d)
export XDG_RUNTIME_DIR=$work/run XDG_DATA_HOME=$work/data XDG_CONFIG_HOME=$work/config
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

now_ms() { date +%s%3N; }

# start_window NAME CMD...: sets elapsed to the ms until a visible window named NAME exists;
# leaves the program running as app_pid.
start_window()
{
    local name=$1
    shift
    local t0
    t0=$(now_ms)
    "$@" >/dev/null 2>&1 &
    app_pid=$!
    until xdotool search --onlyvisible --name "$name" >/dev/null 2>&1; do
        kill -0 "$app_pid" 2>/dev/null || { elapsed=-1; return; }
        sleep 0.002
    done
    elapsed=$(($(now_ms) - t0))
}

median() { sort -n | awk '{a[NR]=$1} END {print (NR%2) ? a[(NR+1)/2] : int((a[NR/2]+a[NR/2+1])/2)}'; }

cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }

measure()
{
    local label=$1 name=$2
    shift 2
    local times=()
    for _ in $(seq 1 "$runs"); do
        start_window "$name" "$@"
        times+=("$elapsed")
        kill -KILL "$app_pid" 2>/dev/null; wait "$app_pid" 2>/dev/null || true
    done
    printf '%-14s start to visible window: median %s ms (runs: %s)\n' "$label" \
        "$(printf '%s\n' "${times[@]}" | median)" "${times[*]}"
    start_window "$name" "$@"
    sleep 2
    printf '%-14s resident memory 2 s after start: %s\n' "$label" "$(grep VmRSS "/proc/$app_pid/status" | awk '{print $2 " " $3}')"
    local hz t0 t1 w0 w1
    hz=$(getconf CLK_TCK)
    t0=$(cpu_ticks "$app_pid"); w0=$(awk '/ctxt/ {s+=$2} END {print s}' /proc/$app_pid/task/*/status); sleep 10
    t1=$(cpu_ticks "$app_pid"); w1=$(awk '/ctxt/ {s+=$2} END {print s}' /proc/$app_pid/task/*/status)
    printf '%-14s idle, window shown: %s %% of a core, %s wake-ups/s\n' "$label" \
        "$(awk -v a="$t0" -v b="$t1" -v hz="$hz" 'BEGIN {printf "%.2f", 100 * (b - a) / hz / 10}')" \
        "$(awk -v a="$w0" -v b="$w1" 'BEGIN {printf "%.1f", (b - a) / 10}')"
    if [ "$label" = kestry-mouse ]; then
        xdotool search --onlyvisible --name "$name" windowunmap >/dev/null 2>&1 || true
        t0=$(cpu_ticks "$app_pid"); w0=$(awk '/ctxt/ {s+=$2} END {print s}' /proc/$app_pid/task/*/status); sleep 10
        t1=$(cpu_ticks "$app_pid"); w1=$(awk '/ctxt/ {s+=$2} END {print s}' /proc/$app_pid/task/*/status)
        printf '%-14s idle, window hidden: %s %% of a core, %s wake-ups/s\n' "$label" \
            "$(awk -v a="$t0" -v b="$t1" -v hz="$hz" 'BEGIN {printf "%.2f", 100 * (b - a) / hz / 10}')" \
            "$(awk -v a="$w0" -v b="$w1" 'BEGIN {printf "%.1f", (b - a) / 10}')"
    fi
    kill -KILL "$app_pid" 2>/dev/null; wait "$app_pid" 2>/dev/null || true
}

measure ptk-gallery "^Ptk gallery$" "$(dirname "$program")/ptk-gallery" --page device
measure kestry-mouse "^Kestry Mouse$" "$program" --simulate
command -v solaar >/dev/null 2>&1 && measure solaar "Solaar" solaar --window=show
command -v piper >/dev/null 2>&1 && measure piper "Piper" piper
rm -rf "$work"
