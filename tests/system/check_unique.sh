#!/usr/bin/env bash
# 1,000,000 persons made with --unique, read back by --check from the program's own csv: every
# code valid, with the row's own surname, given name, birth date, sex and cadastral code, and no
# code twice; valid under --strict too, where the program has it: every code the usual one. For
# each population the program offers (--population, where it has one).
#   check_unique.sh PROGRAM DIRECTORY
set -uo pipefail
program=$1 directory=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAIL: $*" >&2; failed=1; }

populations=(default)
if "$program" --help | grep -q -- '--population'; then
    populations=(window italy)
fi
strict=()
"$program" --help | grep -q -- '--strict' && strict=(--strict)
# The column omocode_level, by its name in the header.
level_column=$("$program" --check --directory "$directory" RSSMRC77C05H501S | head -1 | tr '\t' '\n' | grep -nx omocode_level |
    cut -d: -f1)
for population in "${populations[@]}"; do
    options=()
    [[ $population == default ]] || options=(--population "$population")
    timeout 60 "$program" --directory "$directory" --count 1000000 --seed 77 --unique \
        "${options[@]}" >"$work/persons.csv" || fail "$population: the run failed"
    timeout 60 "$program" --check "${strict[@]}" --directory "$directory" --no-header \
        <"$work/persons.csv" \
        >"$work/check.tsv"
    status=$?
    [[ $status == 0 ]] || fail "$population: --check exited $status, not 0"
    summary=$(awk -F'\t' -v level="$level_column" '{ records++; if ($2 == "valid") valid++;
                            if ($level > 0) omocodes++;
                            if (seen[$1]++) twice++ }
                          END { printf "%d %d %d %d", records, valid, omocodes, twice }' \
        "$work/check.tsv")
    read -r records valid omocodes twice <<<"$summary"
    [[ $records == 1000000 ]] || fail "$population: $records records, not 1000000"
    [[ $valid == 1000000 ]] || fail "$population: only $valid of the codes are valid:" \
        "$(grep -v -m 3 -P '\tvalid\t' "$work/check.tsv")"
    # The run does repeat codes, so omocodes are among those read back.
    ((omocodes > 0)) || fail "$population: no omocode among 1000000 persons"
    [[ $twice == 0 ]] || fail "$population: $twice codes twice"
    echo "-- $population: $records codes read back, $valid valid, $omocodes omocodes, $twice twice"
done
exit $failed
