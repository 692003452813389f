#!/usr/bin/env bash
# Starts the program in a private X server with a window manager, presses the given keys in its
# window and saves a PNG of that window with its title bar.
#   tools/screenshot.sh PROGRAM OUT.png [xdotool keys to press first...]
# The README's picture: tools/screenshot.sh build/default/larvanto docs/screenshot.png Return
set -euo pipefail
program=$(realpath "$1")
out=$(realpath -m "$2")
shift 2

scratch=$(mktemp -d)
pids=()
trap 'kill "${pids[@]}" 2>/dev/null || true; rm -rf "$scratch"' EXIT

# Waits up to 10 s for a command to succeed.
wait_for() {
  local i
  for ((i = 0; i < 100; i++)); do
    "$@" >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  echo "screenshot.sh: gave up waiting for: $*" >&2
  exit 1
}

# -displayfd: the server picks a free display and tells which once it accepts connections.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$scratch/display" >/dev/null 2>&1 &
pids+=($!)
wait_for test -s "$scratch/display"
DISPLAY=":$(tr -d '[:space:]' <"$scratch/display")"
export DISPLAY
mkdir -m 700 "$scratch/runtime" "$scratch/icewm"
export XDG_RUNTIME_DIR=$scratch/runtime ICEWM_PRIVCFG=$scratch/icewm
icewm >/dev/null 2>&1 &
pids+=($!)
wait_for xdotool search --class '^icewm$'

QT_QPA_PLATFORM=xcb "$program" &
pids+=($!)
wid=$(timeout 10 xdotool search --sync --onlyvisible --name '^Larvanto v\. 0\.2$' | head -n 1) || true
[[ -n $wid ]] || { echo "screenshot.sh: the window did not appear" >&2; exit 1; }
xdotool windowactivate --sync "$wid"
for keys in "$@"; do
  xdotool key --clearmodifiers "$keys"
done
# Lets a generation and its loading indicator finish, and the window paint.
sleep 1
# The mouse stays outside the window, so no control shows a hover.
xdotool mousemove 0 0
sleep 0.2
import -window "$wid" -frame "$out"
echo "$out"
