#!/usr/bin/env bash
# Enter makes up a person; every box then reads back, through the clipboard, as a valid value that
# fits the others.
#   generate.sh PROGRAM COMUNI_TSV
# shellcheck source=tests/system/lib.sh
source "$(dirname "$0")/lib.sh"
comuni=$2
export LC_ALL=C.UTF-8

start_display
start_program "$1"
await_main_window
generate

cognome=$(read_box txtCognome)
nome=$(read_box txtNome)
data=$(read_box txtDataNascita)
comune=$(read_box txtComune)
provincia=$(read_box txtProvincia)
cell=$(read_box txtcell)
home=$(read_box txthome)
codice_fiscale=$(read_box txtCodiceFiscale)
note "read: $cognome | $nome | $data | $comune ($provincia) | $cell | $home | $codice_fiscale"

[[ $cognome =~ ^[A-Z][a-z]+$ ]] || fail "surname '$cognome' is not a name"
[[ $nome =~ ^[A-Z][a-z]+$ ]] || fail "given name '$nome' is not a name"

[[ $data =~ ^([1-9][0-9]?)/([1-9][0-9]?)/([0-9]{4})$ ]] ||
    fail "birth date '$data' is not D/M/YYYY without leading zeros"
giorno=${BASH_REMATCH[1]} mese=${BASH_REMATCH[2]} anno=${BASH_REMATCH[3]}
date -d "$anno-$mese-$giorno" >/dev/null 2>&1 || fail "birth date '$data' is no calendar date"

codice=$(awk -F'\t' -v n="$comune" -v p="$provincia" '$1 == n && $2 == p { print $3 }' "$comuni")
[[ -n $codice ]] || fail "'$comune' in province '$provincia' is not in $comuni"

[[ $cell =~ ^3[0-9]{2}-[0-8]{7}$ ]] || fail "mobile number '$cell' is malformed"

street_and_number=${home#"$comune - Via "}
[[ $street_and_number != "$home" && $street_and_number =~ ^[^\ ].*\ [1-9][0-9]*$ ]] ||
    fail "address '$home' is not '$comune - Via <street> <number>'"

[[ $codice_fiscale =~ ^[A-Z]{6}[0-9]{2}[A-EHLMPRST][0-9]{2}[A-Z][0-9]{3}[A-Z]$ ]] ||
    fail "tax code '$codice_fiscale' is malformed"
# The sex is always M, so the day is written as it is.
months=ABCDEHLMPRST
expected=$(printf '%02d%s%02d%s' $((10#$anno % 100)) "${months:mese-1:1}" "$giorno" "$codice")
[[ ${codice_fiscale:6:9} == "$expected" ]] ||
    fail "tax code '$codice_fiscale' does not carry '$expected' for born $data in $comune ($codice)"

assert_at_rest
running || fail "the program ended on its own"
