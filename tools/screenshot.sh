#!/usr/bin/env bash
# Starts the program in a private X server with a window manager and saves a PNG of the screen.
#   tools/screenshot.sh PROGRAM OUT.png [xdotool keys to press first...]
set -euo pipefail
program=$(realpath "$1")
out=$(realpath -m "$2")
shift 2

display=":$((100 + RANDOM % 800))"
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$app" "$wm" "$xvfb" 2>/dev/null || true' EXIT
export DISPLAY="$display"
for _ in $(seq 50); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done
icewm >/dev/null 2>&1 &
wm=$!
sleep 1
"$program" &
app=$!
wid=$(xdotool search --sync --onlyvisible --name '^Larvanto v. 0.2$' | head -n 1)
sleep 0.5
for keys in "$@"; do
  xdotool windowactivate --sync "$wid" key --clearmodifiers "$keys"
  sleep 0.5
done
import -window root "$out"
echo "$out"
