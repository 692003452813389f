#!/usr/bin/env bash
# Without Comuni.mdb beside it the program says so in one box titled "Larvanto" before its window
# opens, then runs on: Enter still makes up a person, and at rest it does not spin.
#   missing_directory.sh PROGRAM
# shellcheck source=tests/system/lib.sh
source "$(dirname "$0")/lib.sh"

mkdir "$scratch/alone"
cp "$1" "$(dirname "$1")/larvanto-window.so" "$scratch/alone/"
[[ ! -e $scratch/alone/Comuni.mdb ]] || fail "the scratch folder already holds a directory"

start_display
start_program "$scratch/alone/larvanto"
box=$(await_window "the start-up message box" '^Larvanto$')
no_window "$main_title" || fail "the main window is up while the start-up box is shown"
[[ $(visible_windows) == "$box" ]] || fail "more than one box is up at start-up:$(describe_windows)"
note "the start-up box came first"

answer "$box" Return
await_main_window
wait_for "the start-up box to go away" 5 no_window '^Larvanto$'

generate
cognome=$(read_box txtCognome)
data=$(read_box txtDataNascita)
cell=$(read_box txtcell)
[[ -n $cognome ]] || fail "Enter left the surname empty"
[[ $data =~ ^[1-9][0-9]?/[1-9][0-9]?/[0-9]{4}$ ]] || fail "Enter gave the birth date '$data'"
[[ -n $cell ]] || fail "Enter left the mobile number empty"
[[ $(visible_windows) == "$wid" ]] || fail "Enter raised a box:$(describe_windows)"
note "Enter works without the directory: $cognome, $data, $cell"

assert_at_rest
running || fail "the program ended on its own"
