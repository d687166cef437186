#!/usr/bin/env bash
# Where the resident memory of kestry-mouse --simulate goes, 2 s after its
# window appeared, under Xvfb + openbox: the totals of /proc/PID/smaps_rollup
# and the resident kilobytes of /proc/PID/smaps by kind (shared libraries,
# font files, other files, heap, anonymous maps, shared memory), the largest
# mappings, and which optional libraries are mapped at all.
#   bench/app/memory_breakdown.sh build/bin/kestry-mouse [LANGUAGE_ID]
# LANGUAGE_ID (1033 English, 2052 Chinese) is stored as the user's language first.
set -euo pipefail
program=$(readlink -f "$1")
language=${2:-}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../../tests/e2e/platform_demo/x_session.sh"
need Xvfb xdotool openbox

start_x 1920x1080
openbox >/dev/null 2>&1 &
keep_pid $!
work=$(mktemp -d)
export XDG_RUNTIME_DIR=$work/run XDG_DATA_HOME=$work/data XDG_CONFIG_HOME=$work/config
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
if [ -n "$language" ]; then
    mkdir -p "$XDG_CONFIG_HOME/Kestry Mouse"
    printf '[Settings]\nLCID=%s\n' "$language" >"$XDG_CONFIG_HOME/Kestry Mouse/settings.ini"
fi
sleep 0.5  # openbox takes the screen

"$program" --simulate >/dev/null 2>&1 &
pid=$!
keep_pid $pid
until xdotool search --onlyvisible --name "^Kestry Mouse$" >/dev/null 2>&1; do
    kill -0 "$pid" 2>/dev/null || { echo "the program ended before its window appeared"; exit 1; }
    sleep 0.01
done
sleep 2

grep -E '^(Rss|Pss|Shared_Clean|Shared_Dirty|Private_Clean|Private_Dirty|Anonymous):' "/proc/$pid/smaps_rollup"
awk '
    /^[0-9a-f]+-[0-9a-f]+ / {
        split($1, range, "-")
        name = NF >= 6 ? $6 : ""
        for (i = 7; i <= NF; i++) name = name " " $i
        kind = name == "" ? "anonymous maps" : name == "[heap]" ? "heap" : name ~ /^\/SYSV/ ? "shared memory (window image)" \
             : name ~ /\.so/ ? "shared libraries" : name ~ /\/fonts\// ? "font files" : name ~ /^\// ? "other files" : "other"
        next
    }
    /^Rss:/ { byKind[kind] += $2; byName[name == "" ? "[anonymous]" : name] += $2 }
    END {
        print "\nresident kB by kind:"
        for (k in byKind) printf "%8d  %s\n", byKind[k], k | "sort -rn"
        close("sort -rn")
        print "\nlargest mappings (kB):"
        for (n in byName) printf "%8d  %s\n", byName[n], n | "sort -rn | head -n 15"
        close("sort -rn | head -n 15")
    }' "/proc/$pid/smaps"
echo
for lib in libcurl libcrypto NotoSansCJK NotoSerifCJK; do
    if grep -q "$lib" "/proc/$pid/maps"; then echo "$lib: mapped"; else echo "$lib: not mapped"; fi
done
rm -rf "$work"
