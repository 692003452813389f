#!/usr/bin/env bash
# Runs looks.py under a private X server with its window manager.
#   looks.sh PROGRAM
# shellcheck source=tests/system/lib.sh
source "$(dirname "$0")/lib.sh"

start_display
/usr/bin/python3 "$(dirname "$0")/looks.py" "$1" || fail "the window does not look as it should"
