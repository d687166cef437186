# Helpers for the end-to-end checks, sourced by their scripts: a private Xvfb
# server, background programs stopped on exit, windows waited for by name and
# pixels read from screenshots.

# Exits with 77 (skipped) when one of the programs is missing.
need()
{
    for tool in "$@"; do
        command -v "$tool" >/dev/null 2>&1 || { echo "skipped: $tool is missing"; exit 77; }
    done
}

background_pids=""
x_server_pid=""
x_display_file=""

# Programs are killed outright (SDL turns SIGTERM into a quit request the
# window system ignores), each waited for; the X server goes last, with
# SIGTERM so it removes its lock file and socket.
stop_background()
{
    for pid in $background_pids; do
        kill -KILL "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    if [ -n "$x_server_pid" ]; then
        kill "$x_server_pid" 2>/dev/null || true
        wait "$x_server_pid" 2>/dev/null || true
    fi
    [ -n "$x_display_file" ] && rm -f "$x_display_file"
    return 0
}
trap stop_background EXIT

# Remembers the last background program ($!) to stop it on exit.
keep_pid()
{
    background_pids="$1 $background_pids"
}

# start_x WIDTHxHEIGHT: starts Xvfb on a free display and exports DISPLAY.
start_x()
{
    x_display_file=$(mktemp)
    Xvfb -displayfd 3 -screen 0 "${1}x24" -nolisten tcp 3>"$x_display_file" 2>/dev/null &
    x_server_pid=$!
    tries=0
    until [ -s "$x_display_file" ]; do
        tries=$((tries + 1))
        [ "$tries" -le 200 ] || { echo "Xvfb did not start"; exit 1; }
        sleep 0.05
    done
    DISPLAY=":$(head -n1 "$x_display_file")"
    export DISPLAY
}

# wait_window NAME: prints the id of the visible window with that name.
wait_window()
{
    timeout 5 xdotool search --sync --onlyvisible --name "$1" | head -n1
}

# pixel FILE X Y: prints "R G B" (0..255) of the pixel.
pixel()
{
    convert "$1" -format "%[fx:int(255*p{$2,$3}.r+0.5)] %[fx:int(255*p{$2,$3}.g+0.5)] %[fx:int(255*p{$2,$3}.b+0.5)]" info:
}

# expect_pixel FILE X Y RMIN RMAX GMIN GMAX BMIN BMAX WHAT: fails when a channel is out of range.
expect_pixel()
{
    set -- "$@" $(pixel "$1" "$2" "$3")
    what="${10}"
    r="${11}" g="${12}" b="${13}"
    if [ "$r" -lt "$4" ] || [ "$r" -gt "$5" ] || [ "$g" -lt "$6" ] || [ "$g" -gt "$7" ] || [ "$b" -lt "$8" ] ||
        [ "$b" -gt "$9" ]; then
        echo "FAIL: $what at ($2, $3) is ($r, $g, $b)"
        return 1
    fi
    echo "ok: $what at ($2, $3) is ($r, $g, $b)"
}
