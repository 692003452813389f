#!/usr/bin/env bash
# 200,000 persons of a bulk run, each checked on its own against the tax code standard, the
# directory, the places' lives (every birthplace existed on the birth date) and the pools, then
# loaded into SQLite with .import --csv as docs/databases.md shows.
#   bulk_rows.sh PROGRAM DIRECTORY REFERENCE PLACES_TSV
set -uo pipefail
program=$1 directory=$2 reference=$3 places=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAIL: $*" >&2; failed=1; }

timeout 60 "$program" --directory "$directory" --count 200000 --seed 41 >"$work/persons.csv" ||
    fail "the run failed"
/usr/bin/python3 "$reference" rows "$directory" "$work/persons.csv" "$places" ||
    fail "a row is wrong"

# The commands of docs/databases.md, with the file names of this test.
sqlite3 "$work/persons.db" <<EOF || fail "sqlite3 .import failed"
CREATE TABLE persons (surname TEXT, given_name TEXT, birth_date DATE, sex TEXT, birthplace TEXT,
  province TEXT, cadastral_code TEXT, mobile TEXT, address TEXT, tax_code TEXT);
.import --csv --skip 1 $work/persons.csv persons
EOF
counts=$(sqlite3 "$work/persons.db" "SELECT count(*), count(DISTINCT tax_code) > 90000,
    sum(date(birth_date) IS birth_date), min(birth_date), max(birth_date),
    sum(length(tax_code) = 16) FROM persons")
IFS='|' read -r rows distinct dated first last whole <<<"$counts"
[[ $rows == 200000 ]] || fail "sqlite3 holds $rows rows, not 200000"
[[ $dated == 200000 ]] || fail "only $dated of the birth dates are valid dates to SQLite"
[[ $distinct == 1 ]] || fail "fewer than 90000 distinct tax codes"
[[ $whole == 200000 ]] || fail "only $whole tax codes of 16 characters: a line end came in"
[[ $first > 1940-01-00 && $last < 2001-01-01 ]] || fail "birth dates from $first to $last"
echo "-- sqlite3 .import --csv: $rows rows, $dated valid birth dates, $first to $last"
exit $failed
