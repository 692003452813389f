#!/usr/bin/env python3
"""The include checker itself: it must name an include that runs up, through the root or beside the
file, and let every include down or level pass."""
import pathlib
import subprocess
import sys
import tempfile

CHECKER = pathlib.Path(__file__).with_name("check_includes.py")
FLOORS = ["core", "directory", "generator", "ui", "handlers", "output", "window", "bulk", "check",
          "app"]

# (file, its text, the fault it must cause or None)
CASES = [
    ("core/taxcode.cpp", '#include "core/taxcode.h"\n#include <string>\n', None),
    ("core/taxcode.h", "#pragma once\n", None),
    ("generator/draws.cpp", '#include "directory/store.h"\n#include "core/taxcode.h"\n', None),
    ("directory/store.h", "#pragma once\n", None),
    ("app/main.cpp", '#include "window/entry.h"\n#include "bulk/run.h"\n', None),
    ("window/entry.h", "#pragma once\n", None),
    ("bulk/run.h", "#pragma once\n", None),
    ("core/up.cpp", '#include "generator/draws.h"\n', "core/up.cpp:1: includes generator/draws.h"),
    ("generator/draws.h", "#pragma once\n", None),
    ("bulk/beside.cpp", '\n#include "window/entry.h"\n', "bulk/beside.cpp:2: includes window/entry.h"),
    ("ui/relative.cpp", '#include "../handlers/cycle.h"\n',
     "ui/relative.cpp:1: includes ../handlers/cycle.h"),
    ("handlers/cycle.h", "#pragma once\n", None),
    ("check/run.cpp", '#include "output/target.h"\n#include "directory/store.h"\n', None),
    ("output/target.h", "#pragma once\n", None),
    ("check/sideways.cpp", '#include "bulk/run.h"\n', "check/sideways.cpp:1: includes bulk/run.h"),
    ("output/up.cpp", '#include "check/run.h"\n', "output/up.cpp:1: includes check/run.h"),
    ("check/run.h", "#pragma once\n", None),
]


def main():
    with tempfile.TemporaryDirectory() as folder:
        root = pathlib.Path(folder)
        for floor in FLOORS:
            (root / floor).mkdir()
        for name, text, _ in CASES:
            (root / name).write_text(text, encoding="utf-8")
        result = subprocess.run([sys.executable, CHECKER, root], capture_output=True, text=True)
        lines = result.stdout.splitlines()
        expected = sorted(fault for _, _, fault in CASES if fault)
        found = sorted(line.split(", but ")[0] for line in lines)
        if found != expected or result.returncode != 1:
            print(f"expected exit 1 and {expected}\ngot exit {result.returncode} and:\n{result.stdout}")
            return 1
        if not all("above or beside it" in line for line in lines):
            print(f"a fault without its reason:\n{result.stdout}")
            return 1
    print("the checker names every include that runs up, and only those")
    return 0


if __name__ == "__main__":
    sys.exit(main())
