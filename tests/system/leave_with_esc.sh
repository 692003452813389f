#!/usr/bin/env bash
# Esc asks "Uscire dal programma?"; No goes back to the window, Yes ends the program at once with
# status 0 and without the close question.
#   leave_with_esc.sh PROGRAM
# shellcheck source=tests/system/lib.sh
source "$(dirname "$0")/lib.sh"
readonly question='^Ke famo!\?!\?!$'

start_display
start_program "$1"
await_main_window

press Escape
box=$(await_window "the question after Esc" "$question")
answer "$box" alt+n
wait_for "the question to go away after No" 5 no_window "$question"
running || fail "the program ended after No"
[[ $(visible_windows "$main_title") == "$wid" ]] || fail "the main window is gone after No"
note "No keeps the program running"

activate "$wid" "the main window"
press Escape
box=$(await_window "the question after the second Esc" "$question")
answer "$box" alt+s
for ((i = 0; i < 100; i++)); do
    running || break
    no_window '^Uscita\.$' || fail "Yes was followed by a second question"
    sleep 0.1
done
await_exit
((status == 0)) || fail "the program ended with status $status after Yes"
note "Yes ends the program with status 0"
