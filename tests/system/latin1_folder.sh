#!/usr/bin/env bash
# Copied into a folder whose name is no UTF-8 ("citt\xe0", Latin-1 for "città"), the program
# opens the directory file beside it: the window comes up with no message box, Enter fills a
# birthplace from the directory, and nothing new appears in the folder.
#   latin1_folder.sh PROGRAM COMUNI_TSV
# shellcheck source=tests/system/lib.sh
source "$(dirname "$0")/lib.sh"
comuni=$2
export LC_ALL=C.UTF-8

folder=$scratch/citt$'\xe0'
mkdir "$folder"
cp "$1" "$(dirname "$1")/larvanto-window.so" "$(dirname "$1")/Comuni.mdb" "$folder/"
before=$(ls -A "$folder")

start_display
start_program "$folder/larvanto"
await_main_window
# A box raised by the start-up would come up within the same start-up.
sleep 0.5
[[ $(visible_windows) == "$wid" ]] || fail "more than the main window is up:$(describe_windows)"
note "only the main window appeared"

generate
comune=$(read_box txtComune)
provincia=$(read_box txtProvincia)
awk -F'\t' -v n="$comune" -v p="$provincia" '$1 == n && $2 == p { found = 1 } END { exit !found }' \
    "$comuni" || fail "birthplace '$comune' ($provincia) is not in $comuni"
note "Enter gave the birthplace $comune ($provincia)"

[[ $(ls -A "$folder") == "$before" ]] || fail "the folder now holds: $(ls -A "$folder" | tr '\n' ' ')"
running || fail "the program ended on its own"
