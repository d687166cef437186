#!/bin/sh
# Draws a gallery page headless, shows it on Xvfb through the SDL display,
# takes an X screenshot and compares the two within a tolerance. The page is a
# layered window: its transparent corners show the (black) root window.
# Exit 77 (skipped) when Xvfb or ImageMagick is missing.
set -eu
gallery="$1"
out="$2"
page="${3:-paint}"
for tool in xvfb-run import compare convert; do
    command -v "$tool" >/dev/null 2>&1 || { echo "skipped: $tool is missing"; exit 77; }
done
mkdir -p "$out"
rm -f "$out/$page-headless.png" "$out/$page-flat.png" "$out/$page-screen.png" "$out/$page-window.png"

"$gallery" --page "$page" --headless --screenshot "$out/$page-headless.png"
size=$(identify -format '%wx%h' "$out/$page-headless.png")
w=${size%x*}
h=${size#*x}
convert "$out/$page-headless.png" -background black -flatten "$out/$page-flat.png"

# No window manager: the whole screen is the work area and the dialog is centred in it.
xvfb-run -a -s "-screen 0 1024x768x24" sh -c "
    '$gallery' --page '$page' --exit-after 4000 &
    pid=\$!
    sleep 2
    import -window root '$out/$page-screen.png'
    wait \$pid
"
x=$(( (1024 - w) / 2 ))
y=$(( (768 - h) / 2 ))
convert "$out/$page-screen.png" -crop "${w}x${h}+${x}+${y}" +repage "$out/$page-window.png"

# Pixels that differ by more than 8 % in any channel (edges of the shape mask).
total=$(( w * h ))
diff=$(compare -metric AE -fuzz 8% "$out/$page-flat.png" "$out/$page-window.png" null: 2>&1 || true)
diff=${diff%% *}
echo "differing pixels: $diff of $total"
[ "$diff" -le $(( total / 100 )) ]
