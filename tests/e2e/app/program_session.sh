# Sourced by the program's end-to-end checks (after x_session.sh): a fresh
# Xvfb with openbox, private run-time, data and settings folders, and the
# program started on the simulated mouse.

# start_desktop: Xvfb at 1920x1080 with openbox and empty user folders.
start_desktop()
{
    start_x 1920x1080
    openbox >/dev/null 2>&1 &
    keep_pid $!
    home=$(mktemp -d)
    export XDG_RUNTIME_DIR=$home/run XDG_DATA_HOME=$home/data XDG_CONFIG_HOME=$home/config
    mkdir -p "$XDG_RUNTIME_DIR"
    chmod 700 "$XDG_RUNTIME_DIR"
    database="$XDG_DATA_HOME/Kestry Mouse Files/db/km01_datav3.db"
    sleep 0.3
}

# start_program LOG ARGS...: the program with its trace lines in LOG; sets app_pid.
start_program()
{
    local log_file=$1
    shift
    KM_TRACE=1 "$program" "$@" >"$log_file" 2>&1 &
    app_pid=$!
    keep_pid "$app_pid"
}

# main_window: waits for the visible main window; sets wid, X, Y, WIDTH, HEIGHT.
main_window()
{
    wid=$(wait_window "^Kestry Mouse$")
    [ -n "$wid" ] || { echo "FAIL: the main window did not appear"; cat "$log"; exit 1; }
    eval "$(xdotool getwindowgeometry --shell "$wid")"
}

# wait_log TEXT: waits up to 5 s for a line of $log.
wait_log()
{
    local tries=0
    until grep -q "$1" "$log"; do
        tries=$((tries + 1))
        [ "$tries" -le 100 ] || { echo "FAIL: no \"$1\" in the program's output:"; cat "$log"; exit 1; }
        sleep 0.05
    done
    echo "ok: $1"
}

# click_client X Y: a left click at a point of the main window's client area.
click_client()
{
    xdotool mousemove $((X + $1)) $((Y + $2))
    sleep 0.15
    xdotool click 1
}

# no_visible_window: true when no visible window is named Kestry Mouse (after a moment).
no_visible_window()
{
    sleep 0.5
    ! xdotool search --onlyvisible --name "^Kestry Mouse$" >/dev/null 2>&1
}
