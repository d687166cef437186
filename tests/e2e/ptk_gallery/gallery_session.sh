# Sourced by the gallery's end-to-end checks (after x_session.sh).

# start_gallery GALLERY PAGE LOG: shows the page on a fresh Xvfb, its output in
# LOG; sets wid and the window's X, Y, WIDTH, HEIGHT.
start_gallery()
{
    rm -f "$3"
    start_x 1280x900
    "$1" --page "$2" --exit-after 20000 >"$3" 2>&1 &
    keep_pid $!
    wid=$(wait_window "Ptk gallery")
    [ -n "$wid" ] || { echo "FAIL: the gallery window did not appear"; exit 1; }
    eval "$(xdotool getwindowgeometry --shell "$wid")"
}

# wait_line TEXT: waits up to 5 s for a line of the log ($log).
wait_line()
{
    tries=0
    until grep -q "$1" "$log"; do
        tries=$((tries + 1))
        [ "$tries" -le 100 ] || { echo "FAIL: no \"$1\" in the gallery's output:"; cat "$log"; exit 1; }
        sleep 0.05
    done
    echo "ok: $1"
}
