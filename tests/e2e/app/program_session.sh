# Sourced by the program's end-to-end checks (after x_session.sh): a fresh
# Xvfb with openbox, private run-time, data and settings folders, and the
# program started on the simulated mouse.

# start_desktop: Xvfb at 1920x1080 with openbox and empty user folders.
start_desktop()
{
    start_x 1920x1080
    openbox >"${TMPDIR:-/tmp}/openbox-$$.log" 2>&1 &
    wm_pid=$!
    keep_pid $wm_pid
    home=$(mktemp -d)
    export XDG_RUNTIME_DIR=$home/run XDG_DATA_HOME=$home/data XDG_CONFIG_HOME=$home/config
    mkdir -p "$XDG_RUNTIME_DIR"
    chmod 700 "$XDG_RUNTIME_DIR"
    database="$XDG_DATA_HOME/Kestry Mouse Files/db/km01_datav3.db"
    # openbox manages the screen once it names itself on the root window; one
    # that ended before that (as it can on a loaded machine) is started again.
    local tries=0
    until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; do
        tries=$((tries + 1))
        [ "$tries" -le 400 ] || { echo "FAIL: openbox did not start:"; cat "${TMPDIR:-/tmp}/openbox-$$.log"; exit 1; }
        if ! kill -0 "$wm_pid" 2>/dev/null; then
            echo "openbox ended at its start; starting it again:"
            cat "${TMPDIR:-/tmp}/openbox-$$.log"
            openbox >"${TMPDIR:-/tmp}/openbox-$$.log" 2>&1 &
            wm_pid=$!
            keep_pid $wm_pid
        fi
        sleep 0.05
    done
    rm -f "${TMPDIR:-/tmp}/openbox-$$.log"
}

# start_program LOG ARGS...: the program with its trace lines in LOG; sets app_pid.
start_program()
{
    local log_file=$1
    shift
    [ "$log_file" != "${log:-}" ] || log_mark=0  # the log starts afresh
    KM_TRACE=1 KM_TRACE_FRAMES=1 "$program" "$@" >"$log_file" 2>&1 &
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

# ---- condition waits for the journeys: every wait has a time-out, none is a fixed pause.

# poll SECONDS CMD...: runs CMD every 50 ms until it succeeds; false after SECONDS.
poll()
{
    local limit=$(($1 * 20)) tries=0
    shift
    until "$@"; do
        tries=$((tries + 1))
        [ "$tries" -le "$limit" ] || return 1
        sleep 0.05
    done
}

# mark: remembers how far $log has come; wait_new looks only at what follows.
mark()
{
    log_mark=0
    [ ! -f "$log" ] || log_mark=$(wc -l <"$log")
}

# line_after_mark TEXT: prints the number of the first line after the mark that matches TEXT.
line_after_mark()
{
    awk -v from="${log_mark:-0}" -v re="$1" 'NR > from && $0 ~ re { print NR; found = 1; exit } END { exit !found }' "$log"
}

# wait_new TEXT [SECONDS]: waits (10 s by default) for a line after the mark; sets new_line.
wait_new()
{
    if ! poll "${2:-10}" line_after_mark "$1" >/dev/null; then
        echo "FAIL: no \"$1\" in the program's output after line ${log_mark:-0}:"
        tail -n 40 "$log"
        exit 1
    fi
    new_line=$(line_after_mark "$1")
    echo "ok: $1"
}

# frame_after LINE: true when the main window showed a frame after line LINE of $log.
frame_after()
{
    awk -v from="$1" 'NR > from && /^km: frame [0-9]+ Kestry Mouse$/ { found = 1; exit } END { exit !found }' "$log"
}

# settled TEXT [SECONDS]: waits for TEXT after the mark, then for the main window's next frame,
# so that a screenshot shows what TEXT announced.
settled()
{
    wait_new "$1" "${2:-10}"
    poll 5 frame_after "$new_line" || { echo "FAIL: no frame after \"$1\""; exit 1; }
}

# click_at X Y: moves the pointer to a point of the main window's client area and clicks there.
click_at()
{
    pointer_to $((X + $1)) $((Y + $2))
    xdotool click 1
}

# shot NAME: the whole screen in $out/NAME.png.
shot()
{
    import -window root "$out/$1.png"
}

# db SQL: a query on the program's database, read-only.
db()
{
    sqlite3 -readonly "file:$database?mode=ro" "$1"
}

# ---- journeys 6 to 8 (profiles, pairing, upgrade): windows, screen regions, the file chooser.

# window_named NAME PREFIX [SECONDS]: waits (10 s by default) for the visible window NAME; sets
# PREFIX_id and PREFIX_x, PREFIX_y, PREFIX_w, PREFIX_h (screen coordinates).
window_named()
{
    local id="" tries=0 limit=$((${3:-10} * 20))
    # Searched again and again: a search fails outright when a window goes away meanwhile.
    until [ -n "$id" ]; do
        tries=$((tries + 1))
        [ "$tries" -le "$limit" ] || { echo "FAIL: no $1 window"; tail -n 40 "$log"; exit 1; }
        id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n1 || true)
        [ -n "$id" ] || sleep 0.05
    done
    local WINDOW X Y WIDTH HEIGHT SCREEN
    eval "$(xdotool getwindowgeometry --shell "$id")"
    eval "${2}_id=$id ${2}_x=$X ${2}_y=$Y ${2}_w=$WIDTH ${2}_h=$HEIGHT"
    echo "ok: the $1 window is ${WIDTH}x${HEIGHT} at ($X, $Y)"
}

# window_gone NAME [SECONDS]: true once no visible window is named NAME (within 10 s by default).
window_gone()
{
    poll "${2:-10}" eval "! xdotool search --onlyvisible --name '^$1\$' >/dev/null 2>&1"
}

# colour_pixels NAME X Y W H R G B [FUZZ]: how many pixels of the client region (X, Y, W x H) of
# $out/NAME.png are within FUZZ (10 % by default) of the colour.
colour_pixels()
{
    convert "$out/$1.png" -crop "$4x$5+$((X + $2))+$((Y + $3))" +repage -fuzz "${9:-10}%" \
        -fill black +opaque "rgb($6,$7,$8)" -fill white -opaque "rgb($6,$7,$8)" \
        -format "%[fx:int(mean*w*h+0.5)]" info:
}

# text_extent NAME X Y W H: the bounding box (WxH+X+Y) of the light pixels (text) of a client region.
text_extent()
{
    convert "$out/$1.png" -crop "$4x$5+$((X + $2))+$((Y + $3))" +repage -colorspace gray -threshold 60% \
        -format "%@" info: 2>/dev/null
}

# region_diff NAME1 NAME2 X Y W H: how many pixels of a client region differ between two screenshots.
region_diff()
{
    convert "$out/$1.png" -crop "$5x$6+$((X + $3))+$((Y + $4))" +repage "$out/.region-a.png"
    convert "$out/$2.png" -crop "$5x$6+$((X + $3))+$((Y + $4))" +repage "$out/.region-b.png"
    compare -metric AE "$out/.region-a.png" "$out/.region-b.png" null: 2>&1 | cut -d' ' -f1 || true
    rm -f "$out/.region-a.png" "$out/.region-b.png"
}

# screen_until SECONDS NAME CHECK...: takes screenshot NAME until CHECK (a command run after each
# shot) succeeds; false after SECONDS.
screen_until()
{
    local limit=$1 name=$2 start=$SECONDS
    shift 2
    until shot "$name" && "$@"; do
        [ $((SECONDS - start)) -lt "$limit" ] || return 1
        sleep 0.05
    done
}

# choose_file TITLE PATH: in the file chooser titled TITLE (zenity's GTK chooser), types PATH
# into its location field and presses Enter until the chooser has gone. GTK ignores an Enter
# that comes while it still loads the folder typed so far, so Enter is pressed again while the
# chooser stays open.
choose_file()
{
    window_named "$1" chooser 20
    xdotool windowactivate --sync "$chooser_id" 2>/dev/null || true
    xdotool key --clearmodifiers ctrl+l ctrl+a
    xdotool type --clearmodifiers --delay 10 "$2"
    shot "chooser-$(echo "$1" | tr 'A-Z ' 'a-z-')"
    for _ in 1 2 3 4 5 6 7 8 9 10; do
        # The chooser in front again, unless it has gone meanwhile.
        xdotool windowactivate --sync "$chooser_id" 2>/dev/null || return 0
        xdotool key Return
        if window_gone "$1" 2; then
            echo "ok: $2 chosen in the $1 chooser"
            return 0
        fi
    done
    echo "FAIL: the $1 chooser did not take $2"
    exit 1
}

# window_frame_after TITLE LINE: true when the window titled TITLE showed a frame after line LINE.
window_frame_after()
{
    awk -v from="$2" -v title="$1" 'NR > from && $0 == "km: frame " $3 " " title { found = 1; exit }
        END { exit !found }' "$log"
}

# settled_in TITLE TEXT [SECONDS]: as settled, for the next frame of the window titled TITLE.
settled_in()
{
    wait_new "$2" "${3:-10}"
    poll 5 window_frame_after "$1" "$new_line" || { echo "FAIL: no frame of $1 after \"$2\""; exit 1; }
}

# ---- journeys 4 and 5 (macros, texts): the device pages, combo lists, the wire, the clipboard, the simulated mouse.

# open_device_pages: waits for the mouse's card and clicks it until the device pages show.
open_device_pages()
{
    settled "km: refresh pages" 20
    local tries
    for tries in 1 2 3; do
        mark
        click_at 640 400 # the mouse's card
        if poll 3 line_after_mark "km: dev_type 11: " >/dev/null; then
            settled "km: dev_type 11: "
            return 0
        fi
    done
    echo "FAIL: the mouse's card did not open the device pages"
    tail -n 20 "$log"
    exit 1
}

# choose_in_combo X Y ROW: opens the combo box at a client point and chooses row ROW (0 first) of its list.
choose_in_combo()
{
    click_at "$1" "$2"
    local popup
    popup=$(wait_window "^ComboWnd$")
    [ -n "$popup" ] || { echo "FAIL: the list of the combo box at ($1, $2) did not open"; exit 1; }
    local PX PY
    eval "$(xdotool getwindowgeometry --shell "$popup" | sed -n 's/^X=/PX=/p; s/^Y=/PY=/p')"
    # Rows of 30 pixels below a margin of 6.
    timeout 3 xdotool mousemove --sync $((PX + 40)) $((PY + 6 + 30 * $3 + 15)) || true
    xdotool click 1
    poll 5 sh -c '! xdotool search --onlyvisible --name "^ComboWnd$" >/dev/null 2>&1' ||
        { echo "FAIL: the list of the combo box at ($1, $2) stayed open"; exit 1; }
}

# button_record KEYCODE: the 4 bytes of that button's record in the last button report (06 12) on the wire.
button_record()
{
    grep "^06 12 " "$log" | tail -n 1 | awk -v k="$1" '{ i = 6 + 4 * k; print $i, $(i + 1), $(i + 2), $(i + 3) }'
}

# button_record_is KEYCODE "B0 B1 B2 B3": true when the last button report carries that record.
button_record_is()
{
    [ "$(button_record "$1")" = "$2" ]
}

# macro_area: the macro area the mouse received last, reassembled from its chunks (06 31 n lo hi data) on the
# wire, as hexadecimal bytes; its length is the offset plus the length of the last chunk.
macro_area()
{
    awk 'function byte(h) { h = toupper(h); return 16 * index(D, substr(h, 1, 1)) - 17 + index(D, substr(h, 2, 1)) }
         BEGIN { D = "0123456789ABCDEF" }
         $1 == "06" && $2 == "31" {
            n = byte($3); offset = byte($4) + 256 * byte($5)
            if (offset == 0) { split("", area); size = 0 }
            for (i = 0; i < n; ++i) area[offset + i] = $(6 + i)
            if (offset + n > size) size = offset + n
         }
         END { for (i = 0; i < size; ++i) printf "%s%s", (i ? " " : ""), area[i]; print "" }' "$log"
}

# clipboard: what the clipboard holds now (empty when nothing).
clipboard()
{
    timeout 3 xclip -selection clipboard -o 2>/dev/null || true
}

# clipboard_is TEXT: true when the clipboard holds TEXT.
clipboard_is()
{
    [ "$(clipboard)" = "$1" ]
}

# sim_command LINE: hands LINE to the simulated hardware (--sim-control $fifo) and waits until it is applied.
sim_command()
{
    poll 5 test -p "$fifo" || { echo "FAIL: the program made no control pipe at $fifo"; exit 1; }
    mark
    timeout 5 sh -c 'printf "%s\n" "$1" >"$2"' sh "$1" "$fifo" || { echo "FAIL: \"$1\" could not be written"; exit 1; }
    wait_new "km: sim: $1"
}

# ---- shared by the journeys

# pointer_to SX SY: the pointer moved to that point of the screen, waiting for the move to arrive
# (xdotool's wait would last its whole time-out when the pointer is there already).
pointer_to()
{
    [ "$(xdotool getmouselocation | sed 's/^x:\([0-9]*\) y:\([0-9]*\) .*/\1 \2/')" = "$1 $2" ] && return 0
    timeout 3 xdotool mousemove --sync "$1" "$2" || true
}

# tap X Y: a click at a point of the main window's client area.
tap()
{
    pointer_to $((X + $1)) $((Y + $2))
    xdotool click 1
}

# visible NAME: the id of a visible window with that title. xdotool's search fails now and then
# while windows come and go (BadWindow); the callers retry.
visible()
{
    xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n1 | grep .
}

# gone NAME: no visible window has that title (asked twice, so that a failed search does not count).
gone()
{
    ! visible "$1" >/dev/null && ! visible "$1" >/dev/null
}

# find_window NAME: the id of the visible window with that title, waiting up to 10 s; empty if none.
find_window()
{
    poll 10 visible "$1" >/dev/null && visible "$1"
}

fail()
{
    echo "FAIL: $*"
    tail -n 30 "$log"
    exit 1
}

stored()
{
    db "SELECT value FROM t_configdata WHERE profile = 1 AND key = '$1'" 2>/dev/null
}

stored_is()
{
    [ "$(stored "$1")" = "$2" ]
}

alive()
{
    kill -0 "$app_pid" 2>/dev/null || fail "the program ended"
}

# bright_pixels LEFT TOP WIDTH HEIGHT: how many pixels of that part of the screen are light (text).
bright_pixels()
{
    import -window root -crop "$3x$4+$1+$2" +repage png:- |
        convert - -colorspace Gray -threshold 55% -format "%[fx:round(mean*w*h)]" info:
}
