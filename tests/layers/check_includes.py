#!/usr/bin/env python3
"""Fails when a source file includes a header from a floor above its own.

The folders are floors: each may include its own headers and those of the floors it stands on,
never one above or beside it. Usage: check_includes.py SOURCE_ROOT
"""
import pathlib
import re
import sys

# Each floor and what it stands on. window/, bulk/ and check/ are the front ends: none sees another.
# output/ is what the front ends that write records without a window share.
STANDS_ON = {
    "core": set(),
    "directory": {"core"},
    "generator": {"core", "directory"},
    "ui": {"core", "directory", "generator"},
    "handlers": {"core", "directory", "generator", "ui"},
    "output": {"core"},
    "window": {"core", "directory", "generator", "ui", "handlers"},
    "bulk": {"core", "directory", "generator", "output"},
    "check": {"core", "directory", "output"},
    "app": {"core", "directory", "generator", "ui", "handlers", "window", "output", "bulk", "check"},
}

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def floor_of(path, root):
    try:
        first = path.resolve().relative_to(root).parts[0]
    except (ValueError, IndexError):
        return None
    return first if first in STANDS_ON else None


def check(root):
    faults = []
    for floor in STANDS_ON:
        for source in sorted((root / floor).rglob("*")):
            if source.suffix not in (".h", ".cpp", ".in") or not source.is_file():
                continue
            for number, line in enumerate(source.read_text(encoding="utf-8").splitlines(), 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                name = match.group(1)
                # The compiler looks beside the file first, then from the source root.
                beside = source.parent / name
                target = beside if beside.exists() else root / name
                other = floor_of(target, root)
                if other is None or other == floor or other in STANDS_ON[floor]:
                    continue
                allowed = ", ".join(f"{f}/" for f in sorted(STANDS_ON[floor])) or "nothing"
                faults.append(f"{source.relative_to(root)}:{number}: includes {name}, "
                              f"but {floor}/ stands on {allowed} only: {other}/ is above or beside it")
    return faults


def main():
    root = pathlib.Path(sys.argv[1]).resolve()
    missing = [f for f in STANDS_ON if not (root / f).is_dir()]
    if missing:
        print(f"no such floor in {root}: {', '.join(missing)}")
        return 1
    faults = check(root)
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
