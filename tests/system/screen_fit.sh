#!/usr/bin/env bash
# The window with its title bar and borders lies inside the screen's available area (1024x768 less
# the task bar): centred, the same on every start; twice as large (QT_SCALE_FACTOR=2 or
# QT_FONT_DPI=192) it is too tall, and then its top, title bar included, is at the area's top.
#   screen_fit.sh PROGRAM
# shellcheck source=tests/system/lib.sh
source "$(dirname "$0")/lib.sh"

require xprop
start_display

# frame_geometry: "x y width height" of the main window's frame, in screen pixels, as the X server
# has it: the client's place on the root, widened by the extents the window manager announces.
frame_geometry() {
    local x y width height extents left right top bottom
    eval "$(xdotool getwindowgeometry --shell "$wid")"
    x=$X y=$Y width=$WIDTH height=$HEIGHT
    extents=$(xprop -id "$wid" _NET_FRAME_EXTENTS) || return 1
    [[ $extents =~ =\ ([0-9]+),\ ([0-9]+),\ ([0-9]+),\ ([0-9]+) ]] || return 1
    left=${BASH_REMATCH[1]} right=${BASH_REMATCH[2]} top=${BASH_REMATCH[3]}
    bottom=${BASH_REMATCH[4]}
    echo "$((x - left)) $((y - top)) $((width + left + right)) $((height + top + bottom))"
}

# settled_frame: the frame geometry once it reads the same for half a second.
settled_frame() {
    local previous='' current i
    for ((i = 0; i < 50; i++)); do
        current=$(frame_geometry 2>/dev/null) || current=''
        if [[ -n $current && $current == "$previous" ]]; then
            echo "$current"
            return 0
        fi
        previous=$current
        sleep 0.5
    done
    fail "the window's frame never settled (last: '$current')"
}

# The window manager announces the area once its task bar is up: the program starts after that,
# as it would on a desktop.
work_area() { xprop -root _NET_WORKAREA | grep -q ' = '; }
wait_for "the window manager's work area" 10 work_area
read -r area_x area_y area_width area_height < <(xprop -root _NET_WORKAREA |
    sed 's/.*= //; s/,//g' | cut -d' ' -f1-4)
note "available area: ${area_width}x$area_height at $area_x,$area_y"

# check_placement LABEL [VARIABLE=VALUE...]: starts the program so and checks where its frame is.
check_placement() {
    local label=$1 x y width height
    shift
    env QT_QPA_PLATFORM=xcb "$@" "$program" >"$scratch/program.log" 2>&1 &
    app=$!
    started+=("$app")
    await_main_window
    read -r x y width height < <(settled_frame)
    note "$label: frame ${width}x$height at $x,$y"
    ((x >= area_x && x + width <= area_x + area_width)) ||
        fail "$label: the frame ($x..$((x + width))) leaves the area across"
    # Centred across, to a pixel (a scaled frame has an odd border half-way between pixels).
    local slack=$(((area_width - width) - 2 * (x - area_x)))
    ((slack >= -2 && slack <= 2)) || fail "$label: the frame is off centre across by $slack px"
    if ((height <= area_height)); then
        ((y >= area_y && y + height <= area_y + area_height)) ||
            fail "$label: the frame ($y..$((y + height))) leaves the area down"
        slack=$(((area_height - height) - 2 * (y - area_y)))
        ((slack >= -2 && slack <= 2)) || fail "$label: the frame is off centre down by $slack px"
    else
        ((y == area_y)) ||
            fail "$label: a frame taller than the area has its top at $y, not at $area_y"
    fi
    placement="$x $y $width $height"
    kill "$app"
    wait "$app" 2>/dev/null || true
}

program=$1
check_placement "first start"
first=$placement
for run in 2 3; do
    check_placement "start $run"
    [[ $placement == "$first" ]] || fail "start $run placed the frame at $placement, not $first"
done
check_placement "QT_SCALE_FACTOR=2" QT_SCALE_FACTOR=2
check_placement "QT_FONT_DPI=192" QT_FONT_DPI=192
read -r _ _ width height <<<"$placement"
((height > area_height)) || fail "QT_FONT_DPI=192 did not make the window taller than the area"
