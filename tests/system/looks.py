"""What a person sees of the window, read off screenshots of the real window:
- the focused, locked surname box shows a blinking caret;
- a residence address wider than its box shows its start, as after pressing Home in it;
- while a generation runs, the loading frame's caption sits on the frame's top border, a few
  pixels in from the left edge.
Needs an X server with a window manager (the caller's DISPLAY).

    looks.py PROGRAM
"""

import os
import re
import subprocess
import sys
import time

WIDTH, HEIGHT = 1024, 768
GREEN = (0, 255, 0)

# Client-area rectangles (x, y, width, height) of what is looked at.
SURNAME = (120, 168, 217, 19)
ADDRESS = (120, 312, 217, 19)
LOADING_TOP = (0, 152, 345, 16)


class Failure(Exception):
    pass


def xdotool(*args):
    return subprocess.run(["xdotool", *args], check=True, capture_output=True, text=True).stdout


def key(*keys):
    xdotool("key", "--clearmodifiers", *keys)


class Shot:
    """The whole screen as it is now."""

    def __init__(self):
        self.data = subprocess.run(["import", "-window", "root", "-depth", "8", "rgb:-"],
                                   check=True, capture_output=True).stdout
        if len(self.data) != WIDTH * HEIGHT * 3:
            raise Failure(f"a screenshot of {len(self.data)} bytes")

    def pixel(self, x, y):
        o = (y * WIDTH + x) * 3
        return tuple(self.data[o:o + 3])

    def region(self, origin, rect):
        x0, y0 = origin[0] + rect[0], origin[1] + rect[1]
        return [[self.pixel(x0 + x, y0 + y) for x in range(rect[2])] for y in range(rect[3])]


def lit(p):
    return min(p) > 128


def dark(p):
    return max(p) < 96


def main_window(pid):
    ids = subprocess.run(["timeout", "10", "xdotool", "search", "--sync", "--onlyvisible", "--pid",
                          str(pid), "--name", r"^Larvanto v\. 0\.2$"],
                         capture_output=True, text=True).stdout.split()
    if not ids:
        raise Failure("the main window did not appear")
    wid = ids[0]
    subprocess.run(["timeout", "5", "xdotool", "windowactivate", "--sync", wid], check=True)
    geometry = xdotool("getwindowgeometry", "--shell", wid)
    origin = (int(re.search(r"X=(-?\d+)", geometry).group(1)),
              int(re.search(r"Y=(-?\d+)", geometry).group(1)))
    return wid, origin


def wait_until(what, test, seconds):
    limit = time.monotonic() + seconds
    while time.monotonic() < limit:
        if test():
            return
        time.sleep(0.1)
    raise Failure(f"gave up waiting for {what}")


def at_rest(origin):
    """Presses Enter, then waits until the surname box has been green and unchanged for 0.5 s."""
    key("Return")
    previous = None
    for _ in range(40):
        time.sleep(0.25)
        now = Shot().region(origin, ADDRESS) + Shot().region(origin, SURNAME)
        if now == previous:
            return
        previous = now
    raise Failure("the window never came to rest after Enter")


def check_caret(origin):
    """The empty, focused surname box blinks a caret at its left end."""
    right_end = (origin[0] + SURNAME[0] + SURNAME[2] - 10, origin[1] + SURNAME[1] + 9)
    wait_until("the window to paint", lambda: Shot().pixel(*right_end) == GREEN, 10)
    columns_seen = set()
    blank_seen = False
    for _ in range(16):
        box = Shot().region(origin, SURNAME)
        inside = [row[2:40] for row in box[3:-3]]
        dark_columns = {x for x in range(len(inside[0]))
                        if sum(1 for row in inside if dark(row[x])) >= 8}
        if dark_columns:
            columns_seen |= dark_columns
        elif all(p == GREEN for row in inside for p in row):
            blank_seen = True
        time.sleep(0.12)
    if not columns_seen:
        raise Failure("the focused surname box shows no caret")
    if not blank_seen:
        raise Failure("the caret in the surname box never blinks off")
    if len(columns_seen) != 1 or min(columns_seen) > 4:
        raise Failure(f"the caret stands in the columns {sorted(columns_seen)} of the box")
    print(f"-- caret: one column, {min(columns_seen) + 2} px into the surname box, blinking")


def click(wid, rect):
    xdotool("mousemove", "--window", wid, str(rect[0] + 60), str(rect[1] + 9), "click", "1")


def overflows(region):
    """Text reaches the box's right end."""
    return any(dark(p) for row in region[4:-4] for p in row[-14:-3])


def surname_selected(origin):
    """The surname box shows a selection, as after Tab into it."""
    return any(p[2] > 100 and p[1] < 200 for row in Shot().region(origin, SURNAME)[3:-3]
               for p in row[3:-3])


def look_after(wid, origin, keys):
    """The address box after clicking into it, pressing keys, then Tab away: the selection the Tab
    puts into the surname box tells that the window has handled and painted it all."""
    click(wid, ADDRESS)
    wait_until("the surname box to lose its selection", lambda: not surname_selected(origin), 10)
    key(*keys, "Tab")
    wait_until("the surname box to be selected after Tab", lambda: surname_selected(origin), 10)
    return Shot().region(origin, ADDRESS)


def check_start_shown(wid, origin):
    """An address wider than its box shows its start: the same as after Home in it."""
    for attempt in range(60):
        at_rest(origin)
        shown = Shot().region(origin, ADDRESS)
        if not overflows(shown):
            continue
        # Home in the box, then away, so that no caret is in the picture.
        home = look_after(wid, origin, ["Home"])
        end = look_after(wid, origin, ["End"])
        if home == end:
            continue  # wide enough to reach the edge, not to scroll
        if shown != home:
            raise Failure("a long address shows other than its start")
        print(f"-- a long address shows its start (press {attempt + 1})")
        return
    raise Failure("no address wider than its box in 60 presses")


def check_loading_caption(origin):
    """The caption on the top border, a few pixels in, while Enter is held down."""
    xdotool("keydown", "Return")
    try:
        for _ in range(30):
            shot = Shot()
            if shot.pixel(origin[0] + SURNAME[0] + 200, origin[1] + SURNAME[1] + 9) == (0, 0, 0):
                band = shot.region(origin, LOADING_TOP)
                break
        else:
            raise Failure("the loading frame never showed while Enter was held")
    finally:
        xdotool("keyup", "Return")

    # The top line, maybe two rows of an etched border: the rows lit all along right of the caption.
    along = [sum(1 for p in row[120:340] if lit(p)) for row in band]
    line_rows = [y for y, count in enumerate(along) if count >= 200]
    if not line_rows:
        raise Failure("the loading frame has no top line")
    line = line_rows[0]
    # The frame's left border runs down from the top line in the first columns.
    caption = [(x, y) for y in range(len(band)) for x in range(3, 120)
               if y not in line_rows and lit(band[y][x])]
    if not caption:
        raise Failure("no caption on the loading frame")
    if any(lit(band[y][x]) for y in range(line) for x in range(4)):
        raise Failure("something is drawn above the top line at the frame's left edge")
    left = min(x for x, _ in caption)
    top = min(y for _, y in caption)
    bottom = max(y for _, y in caption)
    print(f"-- loading caption from x = {left}, rows {top}-{bottom}; top line at row {line}")
    if not 4 <= left <= 12:
        raise Failure(f"the caption starts {left} px in from the frame's left edge")
    if not top < line < bottom:
        raise Failure(f"the caption (rows {top}-{bottom}) is not on the top line (row {line})")
    if not lit(band[line][1]):
        raise Failure("the top line does not reach the frame's left edge")
    if lit(band[line][left - 1]):
        raise Failure("the top line runs on under the caption")


def check(program):
    env = dict(os.environ, QT_QPA_PLATFORM="xcb")
    process = subprocess.Popen([program], env=env)
    try:
        wid, origin = main_window(process.pid)
        check_caret(origin)
        check_start_shown(wid, origin)
        check_loading_caption(origin)
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()


def main():
    try:
        check(sys.argv[1])
    except (Failure, subprocess.CalledProcessError) as error:
        print(f"FAIL: {error}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
