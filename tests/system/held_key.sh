#!/usr/bin/env bash
# Runs held_key.py under a private X server and a private session bus, with Debian's python3.
#   held_key.sh PROGRAM
# shellcheck source=tests/system/lib.sh
source "$(dirname "$0")/lib.sh"

start_display
dbus-run-session -- /usr/bin/python3 "$(dirname "$0")/held_key.py" "$1" ||
    fail "a held key in the birthplace box (see above)"
