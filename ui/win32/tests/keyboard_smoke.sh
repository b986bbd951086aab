#!/usr/bin/env bash
# The Windows program's window used as a person would, through real
# keystrokes on a display of its own with a window manager: type two names,
# convert with Enter, Enter, Enter, open the Open dialog and the About box from
# the menus, and end with Esc. Then the box at the end of a run of sixty files
# and the usage's box, each whole on the screen. Leaves screenshots of the
# filled window and the boxes.
#
# keyboard_smoke.sh PROGRAM.exe WINE WINESERVER LOCALE_DIR SAMPLES_DIR WORK_DIR
set -euo pipefail
program=$(realpath "$1") wine=$2 wineserver=$3 locale_dir=$4 samples=$5 work=$6

fail() {
  echo "keyboard_smoke: $*" >&2
  exit 1
}

mkdir -p "$work"
work=$(cd "$work" && pwd)
rm -rf "$work/run"
mkdir -p "$work/run/samples"
cp "$samples/memo.txt" "$work/run/samples/memo.txt"

# A prefix and a server of its own, so that the display it was started on
# stays its own while other tests run on theirs.
export WINEPREFIX=$work/wine-prefix LOCPATH=$locale_dir LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8
export WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml,winemenubuilder.exe=

number=$(mktemp)
cleanup() {
  "$wineserver" -k >/dev/null 2>&1 || true
  for pid in ${program_pid:-} ${desktop_pid:-} ${wm_pid:-} ${xvfb_pid:-}; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  rm -f "$number"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$number" </dev/null >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
  [[ -s $number ]] && break
  sleep 0.1
done
[[ -s $number ]] || fail "Xvfb did not start"
export DISPLAY=:$(head -n1 "$number")
openbox </dev/null >/dev/null 2>&1 &
wm_pid=$!

"$wineserver" -k >/dev/null 2>&1 || true
# The first run makes the prefix; the server then stays a while, detached.
"$wine" wineboot -i </dev/null >/dev/null 2>&1
"$wineserver" -p60 </dev/null >/dev/null 2>&1 || true
# Wine's desktop process, detached from this script's output.
"$wine" explorer.exe /desktop </dev/null >/dev/null 2>&1 &
desktop_pid=$!

# Waits until the active window is named exactly $1 and is not $2; prints it.
active_named() {
  local name=$1 not=${2:-} id
  for _ in $(seq 150); do
    id=$(xdotool getactivewindow 2>/dev/null || true)
    if [[ -n $id && $id != "$not" && $(xdotool getwindowname "$id" 2>/dev/null || true) == "$name" ]]; then
      echo "$id"
      return 0
    fi
    sleep 0.1
  done
  fail "no active window named '$name' (the active one: $(xdotool getactivewindow getwindowname 2>/dev/null || echo none))"
}

# Waits until the active window is another than $1; prints it.
active_other_than() {
  local id
  for _ in $(seq 150); do
    id=$(xdotool getactivewindow 2>/dev/null || true)
    if [[ -n $id && $id != "$1" ]]; then
      echo "$id"
      return 0
    fi
    sleep 0.1
  done
  fail "no other window became active"
}

cd "$work/run"
"$wine" "$program" </dev/null >"$work/program.log" 2>&1 &
program_pid=$!

main=$(active_named "Marbrook for Windows9x")

# The client area, menu bar included, is what Wine gives the X window; the
# manager's frame lies around it.
read -r cx cy width height < <(xwininfo -id "$main" |
  awk '/Absolute upper-left X:/ {x=$4} /Absolute upper-left Y:/ {y=$4} /Width:/ {w=$2} /Height:/ {h=$2} END {print x, y, w, h}')
# 393 pixels at 96 DPI, or grown alike where the font needs more room.
((width >= 393)) || fail "the window is $width pixels wide, less than 393"
read -r fl fr ft fb < <(xprop -id "$main" _NET_FRAME_EXTENTS | tr -d ',' | awk '{print $3, $4, $5, $6}')
x=$((cx - ${fl:-0})) y=$((cy - ${ft:-0})) fw=$((width + ${fl:-0} + ${fr:-0})) fh=$((height + ${ft:-0} + ${fb:-0}))
# Centred: as much room on either side, give or take a pixel of rounding.
left=$x right=$((1024 - x - fw)) top=$y bottom=$((768 - y - fh))
((left - right <= 2 && right - left <= 2)) || fail "not centred across: $left left, $right right"
((top - bottom <= 2 && bottom - top <= 2)) || fail "not centred down: $top above, $bottom below"

# The focus starts in the input box; Tab twice reaches the output box.
xdotool type --delay 20 "samples/memo.txt"
xdotool key Tab Tab
xdotool type --delay 20 "samples/memo.html"
xdotool key alt+t
xdotool type --delay 20 "memo.html"
sleep 0.5
import -window root -crop "${fw}x${fh}+${x}+${y}" +repage "$work/window.png"

xdotool key Return
question=$(active_named "Marbrook" "$main")
xdotool key Return
done_box=$(active_named "Marbrook" "$question")
xdotool key Return
active_named "Marbrook for Windows9x" >/dev/null
cmp samples/memo.html "$samples/memo.expected.html" || fail "the page differs from the expected one"

# The Open dialog from the File menu, cancelled.
xdotool key alt+f
sleep 0.3
xdotool key i
dialog=$(active_other_than "$main")
sleep 0.5
import -window root "$work/open-dialog.png"
xdotool key Escape
active_named "Marbrook for Windows9x" >/dev/null

# The About box from the Help menu, closed.
xdotool key alt+h
sleep 0.3
xdotool key a
about=$(active_other_than "$main")
import -window root "$work/about.png"
xdotool key Return
active_named "Marbrook for Windows9x" >/dev/null

# Esc ends the program.
xdotool key Escape
for _ in $(seq 100); do
  kill -0 "$program_pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$program_pid" 2>/dev/null; then fail "Esc did not end the program"; fi
wait "$program_pid" || fail "the program ended with status $?"
program_pid=

# Waits for a box of the program's, checks that the screen holds it whole,
# leaves a screenshot of it as $1.png and closes it.
box_fits() {
  local box height
  box=$(active_named "Marbrook")
  for _ in $(seq 50); do
    xwininfo -id "$box" | grep -q 'Map State: IsViewable' && break
    sleep 0.1
  done
  sleep 0.5
  height=$(xwininfo -id "$box" | awk '/Height:/ {print $2}')
  ((height <= 768)) || fail "the box $1 is $height pixels tall, more than the screen"
  import -window root "$work/$1.png"
  xdotool key Return
}

# Sixty files that cannot be converted, sent as Send To sends them, with no
# standard error: the box shows some and names the log that holds them all.
find "$WINEPREFIX/drive_c/users" -path '*/AppData/Local/Marbrook/marbrook.log' -delete
folder=$("$wine" winepath -w "$work/run" | tr -d '\r')
names=()
for i in $(seq 1001 1060); do names+=("$folder\\IMG_$i.txt"); done
"$wine" cmd /c start /wait "$("$wine" winepath -w "$program" | tr -d '\r')" "${names[@]}" </dev/null >/dev/null 2>&1 &
program_pid=$!
box_fits many-files
wait "$program_pid" || true
program_pid=
log=$(find "$WINEPREFIX/drive_c/users" -path '*/AppData/Local/Marbrook/marbrook.log' | head -n1)
[[ -n $log && $(grep -c 'IMG_1[0-9]*\.txt' "$log") == 60 ]] || fail "the log does not list the sixty files: ${log:-none}"

# The usage in a box of its own.
"$wine" "$program" '/?' </dev/null >/dev/null 2>&1 &
program_pid=$!
box_fits usage
wait "$program_pid" || fail "/? ended with status $?"
program_pid=
echo "keyboard_smoke: converted, dialogs $dialog and $about shown and closed, ended by Esc; the boxes of many files and of the usage fit"
