#!/usr/bin/env bash
# With the directory beside it, the program opens straight into its window: no message box.
#   start_shipped.sh PROGRAM
# shellcheck source=tests/system/lib.sh
source "$(dirname "$0")/lib.sh"

start_display
start_program "$1"
await_main_window
# A box raised after the window shows would come up within the same start-up.
sleep 0.5
[[ $(visible_windows) == "$wid" ]] || fail "more than the main window is up:$(describe_windows)"
running || fail "the program ended on its own"
note "only the main window appeared"
