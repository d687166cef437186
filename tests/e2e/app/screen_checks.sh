# Sourced by the journeys after program_session.sh: checks of what a screenshot
# shows inside the main window, at client coordinates (the window at X, Y).

# at FILE x y RMIN RMAX GMIN GMAX BMIN BMAX WHAT: the pixel at a client point is
# within the ranges, else the journey fails.
at()
{
    local file=$1 x=$2 y=$3
    shift 3
    expect_pixel "$file" $((X + x)) $((Y + y)) "$@" || exit 1
}

# text_width PICTURE: how wide the bright (text) pixels of a picture spread; 0 when there are none.
text_width()
{
    local box
    box=$(convert "$1" -colorspace gray -threshold 60% -format "%@" info: 2>/dev/null || true)
    case $box in
        0x0* | "") echo 0 ;;
        *) echo "${box%%x*}" ;;
    esac
}

# ink_width FILE x y w h: text_width of a client rectangle of a screenshot.
ink_width()
{
    local part
    part=$(mktemp --suffix=.png)
    cut "$@" "$part"
    text_width "$part"
    rm -f "$part"
}

# cut FILE x y w h OUT: a client rectangle of the screenshot as its own picture.
cut()
{
    convert "$1" -crop "${4}x${5}+$((X + $2))+$((Y + $3))" +repage "$6"
}

# differing A B: how many pixels of two pictures of one size differ.
differing()
{
    local n
    n=$(compare -metric AE "$1" "$2" null: 2>&1 || true)
    echo "${n%% *}"
}

# running PID: true while the process is alive (an ended child not yet waited for is not).
running()
{
    local state
    state=$(ps -o stat= -p "$1" 2>/dev/null || true)
    [ -n "$state" ] && [ "${state#Z}" = "$state" ]
}

# wait_end PID SECONDS: waits for a program to end by itself; sets end_status.
wait_end()
{
    poll "$2" eval "! running $1" || { echo "FAIL: the program did not end within $2 s"; exit 1; }
    end_status=0
    wait "$1" || end_status=$?
}

# shot_until NAME SECONDS CHECK...: screenshots (as shot NAME) until CHECK succeeds on
# the picture's path, for what another thread changes on the screen; false after SECONDS.
shot_until()
{
    local name=$1 seconds=$2
    shift 2
    shot_and_check() { shot "$name" && "$@" "$out/$name.png" >/dev/null 2>&1; }
    poll "$seconds" shot_and_check "$@"
}

# main_window_within SECONDS: main_window, waiting longer for the window on a loaded machine.
main_window_within()
{
    window_shown() { xdotool search --onlyvisible --name "^Kestry Mouse$" >/dev/null 2>&1; }
    poll "$1" window_shown || { echo "FAIL: the main window did not appear within $1 s"; cat "$log"; exit 1; }
    main_window
}
