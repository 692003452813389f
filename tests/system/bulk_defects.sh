#!/usr/bin/env bash
# 1,000,000 rows of each population with --defects 10: a tenth carry a defect, each row is its
# person's but for its defect, and --check reads back every row's own defect and passes every
# other row (bulk_defects.py). Then the same bytes for any --jobs and split, and --unique with
# --defects: the rows without a defect have no code twice.
#   bulk_defects.sh PROGRAM DIRECTORY COMPARER
set -uo pipefail
program=$1 directory=$2 comparer=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAIL: $*" >&2; failed=1; }

# Where the checker knows --strict, every defect is its reason there, place-later too.
strict=0
"$program" --help | grep -q -- '--strict' && strict=1
for population in window italy; do
    run=("$program" --directory "$directory" --population "$population" --seed 2029)
    timeout 60 "${run[@]}" --format tsv --count 1000000 --defects 10 >"$work/defects.tsv" ||
        fail "$population: the run with --defects failed"
    timeout 60 "${run[@]}" --format tsv --count 1000000 >"$work/plain.tsv" ||
        fail "$population: the run failed"
    checks=("$work/checked.tsv")
    ((strict)) && checks+=("$work/strictly.tsv")
    for checked in "${checks[@]}"; do
        options=()
        [[ $checked == */strictly.tsv ]] && options=(--strict)
        timeout 60 "$program" --check "${options[@]}" --directory "$directory" \
            <"$work/defects.tsv" >"$checked"
        [[ $? == 1 ]] || fail "$population: --check ${options[*]} of rows with defects did not exit 1"
    done
    /usr/bin/python3 "$comparer" "$work/defects.tsv" "$work/plain.tsv" "${checks[@]}" ||
        fail "$population: the rows are not as their defects say"

    for format in csv jsonl; do
        shape=("${run[@]}" --format "$format" --defects 30)
        "${shape[@]}" --count 20000 --jobs 1 >"$work/one" &&
            "${shape[@]}" --count 20000 --jobs 3 >"$work/three" &&
            "${shape[@]}" --count 5000 >"$work/split" &&
            "${shape[@]}" --count 15000 --skip 5000 --no-header >>"$work/split" ||
            fail "$population $format: a run failed"
        [[ $(grep -c . "$work/one") -ge 20000 ]] || fail "$population $format: rows missing"
        cmp -s "$work/one" "$work/three" && cmp -s "$work/one" "$work/split" ||
            fail "$population $format: other bytes for another --jobs or split"
    done

    twice=$("${run[@]}" --format tsv --count 300000 --defects 10 --unique --no-header |
        awk -F'\t' 'NF != 11 { bad++ } $11 == "" && seen[$10]++ { twice++ }
                    END { print (bad ? "rows of another shape" : twice + 0) }')
    [[ $twice == 0 ]] || fail "$population: with --unique, $twice codes twice among the persons"
done

# The place defects and their reading back need the places' lives: a directory without them is
# refused in one line, before any row.
cp "$directory" "$work/undated.mdb"
/usr/bin/python3 -c 'import sqlite3, sys; c = sqlite3.connect(sys.argv[1]); c.execute("DROP TABLE Places"); c.commit()' \
    "$work/undated.mdb"
"$program" --directory "$work/undated.mdb" --count 5 --defects 10 >"$work/out" 2>"$work/err"
status=$?
[[ $status == 1 && ! -s $work/out && $(wc -l <"$work/err") == 1 ]] &&
    grep -q 'for --defects: it has no table Places' "$work/err" ||
    fail "a directory without Places: exit $status, $(cat "$work/err")"
exit $failed
