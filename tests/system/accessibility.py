"""Reads the window through AT-SPI, as a screen reader does: after Enter every box by its
accessible name holds a value, the buttons are there by their names, the sex list, the banner,
the loading bar and the province box read by their names, the box no one sees is not offered, and
the two questions about leaving read as they should, with Qt's own buttons in Italian. Needs an X server with a window manager and a session bus.

    accessibility.py PROGRAM
"""

import os
import subprocess
import sys
import time

import pyatspi

BOXES = ["Cognome", "Nome/i", "Data di nascita", "Comune di nascita", "Provincia", "Cellulare",
         "Residente in", "Codice fiscale"]
BUTTONS = ["Genera", "Esci"]
MAIN_TITLE = "Larvanto v. " + os.environ["LARVANTO_VERSION"]  # set by CTest


class Failure(Exception):
    pass


def wait_for(what, probe, tries=100):
    """Calls probe every 0.1 s until it returns something true, and returns that."""
    for _ in range(tries):
        try:
            result = probe()
        except Exception:  # The tree may change under a probe; it simply counts as not yet.
            result = None
        if result:
            return result
        time.sleep(0.1)
    raise Failure(f"gave up waiting for {what}")


def press(*keys):
    subprocess.run(["xdotool", "key", "--clearmodifiers", *keys], check=True)


def activate(title):
    found = subprocess.run(
        ["timeout", "10", "xdotool", "search", "--sync", "--onlyvisible", "--name",
         "^" + title.replace(".", r"\.").replace("?", r"\?") + "$"],
        capture_output=True, text=True)
    ids = found.stdout.split()
    if not ids:
        raise Failure(f'no window titled "{title}" appeared')
    subprocess.run(["timeout", "5", "xdotool", "windowactivate", "--sync", ids[0]], check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def gone(title):
    """Waits until no window of that title is on screen, as after answering a question."""
    def probe():
        found = subprocess.run(
            ["xdotool", "search", "--onlyvisible", "--name",
             "^" + title.replace(".", r"\.").replace("?", r"\?") + "$"],
            capture_output=True, text=True)
        return not found.stdout.split()
    wait_for(f'"{title}" to go away', probe)


def find(root, name, role=None):
    return pyatspi.findDescendant(
        root, lambda a: a is not None and a.name == name and (role is None or a.getRole() == role))


def text_of(accessible):
    return accessible.queryText().getText(0, -1)


def application(pid):
    def probe():
        for app in pyatspi.Registry.getDesktop(0):
            if app is not None and app.get_process_id() == pid and app.childCount > 0:
                return app
        return None
    return wait_for("the program on the accessibility bus", probe)


def top_level(app, title):
    return wait_for(f'"{title}" on the accessibility bus',
                    lambda: next((w for w in app if w is not None and w.name == title), None))


def read_boxes(window):
    boxes = {}
    for name in BOXES:
        box = find(window, name, pyatspi.ROLE_TEXT)
        if box is None:
            raise Failure(f'no text box is named "{name}"')
        boxes[name] = box
    return boxes


def settled(boxes):
    """The values once the type-ahead and any regeneration have come to rest."""
    previous = None
    for _ in range(30):
        time.sleep(0.3)
        values = {name: text_of(box) for name, box in boxes.items()}
        if values == previous and all(values.values()):
            return values
        previous = values
    empty = [name for name, value in (previous or {}).items() if not value]
    raise Failure(f"the boxes never settled after Enter; still empty: {empty}")


def question(app, title, text):
    box = top_level(app, title)
    if find(box, text) is None:
        labels = [a.name for a in pyatspi.findAllDescendants(
            box, lambda a: a is not None and a.getRole() == pyatspi.ROLE_LABEL)]
        raise Failure(f'the box "{title}" does not say "{text}"; it says {labels}')
    buttons = sorted(a.name for a in pyatspi.findAllDescendants(
        box, lambda a: a is not None and a.getRole() == pyatspi.ROLE_PUSH_BUTTON))
    if buttons != ["No", "Sì"]:
        raise Failure(f'the box "{title}" has the buttons {buttons}, not "Sì" and "No"')
    activate(title)


def has_state(accessible, state):
    return accessible.getState().contains(state)


def labels_of(accessible):
    names = []
    for relation in accessible.getRelationSet():
        if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY:
            names += [relation.getTarget(i).name for i in range(relation.getNTargets())]
    return names


def check_named_controls(window):
    """The controls whose names Qt's defaults would leave wrong or empty."""
    sexes = pyatspi.findAllDescendants(
        window, lambda a: a is not None and a.getRole() == pyatspi.ROLE_COMBO_BOX)
    if [s.name for s in sexes] != ["Sesso"]:
        raise Failure(f"the sex list is named {[s.name for s in sexes]}, not ['Sesso']")
    if find(sexes[0], "M", pyatspi.ROLE_LIST_ITEM) is None:
        raise Failure('the sex list offers no entry "M"')

    if find(window, "Larvanto", pyatspi.ROLE_IMAGE) is None:
        raise Failure('the banner is not an image named "Larvanto"')

    provincia = find(window, "Provincia", pyatspi.ROLE_TEXT)
    if provincia is None or labels_of(provincia) != ["Provincia"]:
        raise Failure("the province box is not labelled \"Provincia\": "
                      f"{labels_of(provincia) if provincia else 'no such box'}")

    hidden = find(window, "Codice catastale")
    if hidden is None:
        raise Failure('no "Codice catastale" at all')
    seen = [pyatspi.stateToString(s) for s in
            (pyatspi.STATE_SHOWING, pyatspi.STATE_VISIBLE, pyatspi.STATE_FOCUSABLE)
            if has_state(hidden, s)]
    if seen:
        raise Failure(f'the box no one sees reads as {seen}')

    bars = pyatspi.findAllDescendants(
        window, lambda a: a is not None and a.getRole() == pyatspi.ROLE_PROGRESS_BAR)
    if len(bars) != 1:
        raise Failure(f"{len(bars)} progress bars, not one")
    value = bars[0].queryValue()
    reading = (value.minimumValue, value.maximumValue, value.currentValue)
    if reading != (0, 40, 0):
        raise Failure(f"the loading bar reads (minimum, maximum, current) {reading}, "
                      "not (0, 40, 0) at rest")


def check(program):
    env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb")
    process = subprocess.Popen([program], env=env)
    try:
        app = application(process.pid)
        window = top_level(app, MAIN_TITLE)
        boxes = read_boxes(window)
        for name in BUTTONS:
            button = find(window, name, pyatspi.ROLE_PUSH_BUTTON)
            if button is None:
                raise Failure(f'no button is named "{name}"')
            action = button.queryAction()
            if "Press" not in [action.getName(i) for i in range(action.nActions)]:
                raise Failure(f'the button "{name}" cannot be pressed through AT-SPI')

        activate(MAIN_TITLE)
        press("Return")
        values = settled(boxes)
        for name, value in values.items():
            print(f"-- {name}: {value}")

        check_named_controls(window)

        press("alt+F4")
        question(app, "Uscita.", "Sicuri di voler uscire?")
        press("alt+n")
        gone("Uscita.")
        activate(MAIN_TITLE)
        press("Escape")
        question(app, "Ke famo!?!?!", "Uscire dal programma?")
        press("alt+s")
        status = process.wait(timeout=10)
        if status != 0:
            raise Failure(f"the program ended with status {status} after Yes")
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()


def main():
    try:
        check(sys.argv[1])
    except (Failure, subprocess.TimeoutExpired, subprocess.CalledProcessError) as error:
        print(f"FAIL: {error}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
