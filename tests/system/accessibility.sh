#!/usr/bin/env bash
# Runs accessibility.py under a private X server and a private session bus, with Debian's python3
# (pyatspi is a Debian package; the python3 first on PATH may not see it).
#   accessibility.sh PROGRAM
# shellcheck source=tests/system/lib.sh
source "$(dirname "$0")/lib.sh"

start_display
dbus-run-session -- /usr/bin/python3 "$(dirname "$0")/accessibility.py" "$1" ||
    fail "reading the window through AT-SPI failed (see above)"
