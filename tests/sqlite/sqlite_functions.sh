#!/usr/bin/env bash
# The SQLite extension in the sqlite3 shell: larvanto_persons fills a table with the command
# line's rows (both populations, two seeds, a skip), larvanto_decode gives --check's JSON lines
# and larvanto_check their result, and bad arguments are SQL errors, never a crash.
# usage: sqlite_functions.sh PROGRAM EXTENSION
set -euo pipefail
program=$1 extension=${2%.so}
export LARVANTO_TODAY=2027-01-04
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fails=0
fail() { echo "FAIL $*"; fails=$((fails + 1)); }
shell() { sqlite3 -bail :memory: ".load $extension" "$@"; }

for case in "window 42 0 5000" "window 7 4000 5000" "italy 42 0 5000" "italy 7 4000 5000"; do
    read -r population seed skip count <<<"$case"
    shell ".mode tabs" "CREATE TABLE t AS SELECT * FROM larvanto_persons(1, 0) WHERE 0" \
        "INSERT INTO t SELECT * FROM larvanto_persons($count, $seed, $skip, '$population')" \
        "SELECT * FROM t ORDER BY rowid" >"$work/sql"
    "$program" --population "$population" --seed "$seed" --skip "$skip" --count "$count" \
        --format tsv --no-header >"$work/program"
    cmp -s "$work/sql" "$work/program" || fail "rows of $case: $(cmp "$work/sql" "$work/program")"
done

# The hidden columns: every field of --fields all named in a query, and the defect of each row with
# the argument defects, for two seeds and a skip inside a block.
all=$("$program" --count 1 --fields all --format csv | head -1)
for case in "window 3 0" "window 42 4090" "italy 3 0" "italy 42 4090"; do
    read -r population seed skip <<<"$case"
    shell ".mode tabs" "SELECT $all FROM larvanto_persons(3000, $seed, $skip, '$population')" >"$work/sql"
    "$program" --population "$population" --seed "$seed" --skip "$skip" --count 3000 \
        --fields all --format tsv --no-header >"$work/program"
    cmp -s "$work/sql" "$work/program" || fail "--fields all of $case: $(cmp "$work/sql" "$work/program")"
    shell ".mode tabs" "SELECT *, defect FROM larvanto_persons(3000, $seed, $skip, '$population', 12.5)" \
        >"$work/sql"
    "$program" --population "$population" --seed "$seed" --skip "$skip" --count 3000 \
        --defects 12.5 --format tsv --no-header >"$work/program"
    cmp -s "$work/sql" "$work/program" || fail "--defects of $case: $(cmp "$work/sql" "$work/program")"
done
[[ $(shell "SELECT count(*) FROM larvanto_persons(10, 1) WHERE defect IS NULL") == 10 ]] ||
    fail "defect without defects is NULL"
[[ $(shell "SELECT iban, pec FROM larvanto_persons(1, 9)") == \
    $("$program" --seed 9 --count 1 --fields iban,pec --format csv --no-header | tr -d '\r' | tr , '|') ]] ||
    fail "two hidden fields alone"

# Named arguments, as hidden columns, and the rowid as the person's place in the sequence.
got=$(shell "SELECT rowid, tax_code FROM larvanto_persons WHERE count = 2 AND seed = 42 AND skip = 10")
want=$("$program" --seed 42 --skip 10 --count 2 --format tsv --no-header | cut -f10 |
    awk '{ print NR + 9 "|" $0 }')
[[ $got == "$want" ]] || fail "named arguments: $got"

{
    "$program" --population italy --seed 5 --count 300 --format tsv --no-header | cut -f10
    printf 'rssmrc77c05h5o1s\nXXX\nRSSMRC27C65H501X\nRSSMRC77C05Z999X\n  RSSMRC77C05H501S\n'
} >"$work/codes"
shell "CREATE TABLE c(code TEXT)" ".import $work/codes c" \
    "SELECT larvanto_decode(code) FROM c ORDER BY rowid" >"$work/sql"
"$program" --check --format jsonl <"$work/codes" >"$work/program" || true
cmp -s "$work/sql" "$work/program" || fail "larvanto_decode: $(diff "$work/sql" "$work/program" | head -3)"
got=$(shell "CREATE TABLE c(code TEXT)" ".import $work/codes c" \
    "SELECT larvanto_check(code) FROM c ORDER BY rowid")
want=$(cut -d'"' -f8 "$work/program")
[[ $got == "$want" ]] || fail "larvanto_check: $got, not $want"
[[ $(shell "SELECT larvanto_check(NULL) IS NULL, json_extract(larvanto_decode(x'00ff41'), '\$.result')") == "1|length" ]] ||
    fail "a NULL code and a code of any bytes"

# Each bad call: the SQL and a word of its error.
while IFS='|' read -r sql word; do
    if out=$(shell "$sql" 2>&1); then
        fail "no error from $sql"
    elif [[ $out != *"$word"* ]]; then
        fail "$sql: '$out' lacks '$word'"
    fi
done <<'EOF_CASES'
SELECT * FROM larvanto_persons(-1, 42)|count must be 0 or more
SELECT * FROM larvanto_persons('ten', 42)|count must be an integer
SELECT * FROM larvanto_persons(1.5, 42)|count must be an integer
SELECT * FROM larvanto_persons(10, NULL)|seed must be an integer
SELECT * FROM larvanto_persons(10, 1, -4)|skip must be 0 or more
SELECT * FROM larvanto_persons(10)|needs a count and a seed
SELECT * FROM larvanto_persons|needs a count and a seed
SELECT * FROM larvanto_persons(1, 1, 0, 'moon')|population
SELECT * FROM larvanto_persons(1, 1, 0, 3)|population must be text
SELECT * FROM larvanto_persons(1, 1, 0, 'window', 101)|defects must be a percent
SELECT * FROM larvanto_persons(1, 1, 0, 'window', 'ten')|defects must be a percent
SELECT shoe_size FROM larvanto_persons(1, 1)|no such column: shoe_size
SELECT larvanto_check(3)|must be text or a blob
SELECT larvanto_decode(1.5)|must be text or a blob
SELECT larvanto_check()|wrong number of arguments
EOF_CASES
[[ $fails -eq 0 ]] && echo "the SQLite functions give the command line's rows and checks"
exit $((fails > 0))
