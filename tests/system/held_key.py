"""Holding a key in the birthplace box runs one lookup, at the physical release: while the key
repeats, the residence address (which every lookup draws anew) stays as it is, and after the
release it changes as often as after a single tap. Watched through AT-SPI, as the user's screen
reader hears the boxes change. Needs an X server with a window manager and a session bus.

    held_key.py PROGRAM
"""

import os
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

import accessibility as at

COMUNE_AT = (120 + 170, 264 + 9)  # right end of the birthplace box, in the client area


def pump(seconds):
    """Lets AT-SPI deliver its events for that long."""
    context = GLib.MainContext.default()
    limit = time.monotonic() + seconds
    while time.monotonic() < limit:
        while context.iteration(False):
            pass
        time.sleep(0.01)


class Watch:
    """Counts address changes and caret moves in the birthplace box."""

    def __init__(self):
        self.addresses = 0
        self.caret_moves = 0
        pyatspi.Registry.registerEventListener(self.changed, "object:text-changed:insert")
        pyatspi.Registry.registerEventListener(self.moved, "object:text-caret-moved")

    def changed(self, event):
        if event.source is not None and event.source.name == "Residente in":
            self.addresses += 1

    def moved(self, event):
        if event.source is not None and event.source.name == "Comune di nascita":
            self.caret_moves += 1

    def reset(self):
        pump(0.5)
        self.addresses = self.caret_moves = 0


def key(action, name):
    subprocess.run(["xdotool", action, "--clearmodifiers", name], check=True)


def check(program):
    env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb")
    process = subprocess.Popen([program], env=env)
    try:
        app = at.application(process.pid)
        window = at.top_level(app, at.MAIN_TITLE)
        boxes = at.read_boxes(window)
        at.activate(at.MAIN_TITLE)
        at.press("Return")
        at.settled(boxes)

        wid = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", r"^Larvanto v\. 0\.2$"],
                             capture_output=True, text=True, check=True).stdout.split()[0]
        subprocess.run(["xdotool", "mousemove", "--window", wid, *map(str, COMUNE_AT), "click", "1"],
                       check=True)
        watch = Watch()

        # One tap: the lookup of one release.
        watch.reset()
        key("key", "Left")
        pump(0.5)
        per_release = watch.addresses
        if per_release == 0:
            raise Failure("a key released in the birthplace box drew no new address")

        # Held for 1.5 s: the X server repeats it after its delay.
        key("key", "End")
        watch.reset()
        key("keydown", "Left")
        pump(1.5)
        held = watch.addresses
        repeats = watch.caret_moves
        key("keyup", "Left")
        pump(0.5)
        released = watch.addresses - held
        print(f"-- one tap: {per_release} address changes; held: {repeats} caret moves, "
              f"{held} address changes while held, {released} after the release")
        if repeats < 2:
            raise Failure(f"the held key moved the caret {repeats} times: it did not repeat")
        if held != 0:
            raise Failure(f"the address changed {held} times while the key was held")
        if released != per_release:
            raise Failure(f"the release changed the address {released} times, "
                          f"a single tap {per_release}")
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()


class Failure(Exception):
    pass


def main():
    try:
        check(sys.argv[1])
    except (Failure, at.Failure, subprocess.TimeoutExpired, subprocess.CalledProcessError) as error:
        print(f"FAIL: {error}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
