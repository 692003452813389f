#!/usr/bin/env bash
# Alt+F4 (the window manager's close) asks "Sicuri di voler uscire?" under "Uscita."; No keeps the
# window, Yes ends the program with status 0.
#   close_request.sh PROGRAM
# shellcheck source=tests/system/lib.sh
source "$(dirname "$0")/lib.sh"
readonly question='^Uscita\.$'

start_display
start_program "$1"
await_main_window

press alt+F4
box=$(await_window "the question after Alt+F4" "$question")
answer "$box" alt+n
wait_for "the question to go away after No" 5 no_window "$question"
running || fail "the program ended after No"
[[ $(visible_windows "$main_title") == "$wid" ]] || fail "the main window is gone after No"
note "No keeps the window open"

activate "$wid" "the main window"
press alt+F4
box=$(await_window "the question after the second Alt+F4" "$question")
answer "$box" alt+s
await_exit
((status == 0)) || fail "the program ended with status $status after Yes"
note "Yes ends the program with status 0"
