#!/usr/bin/env bash
# The library's persons and checks are the command line's, byte for byte: both populations, two
# seeds, a skip that starts inside a block, fills of sizes that cross the blocks, and --unique;
# every field of --fields all, and --defects with and without --unique.
# usage: same_as_command_line.sh PROGRAM DUMP
set -euo pipefail
program=$1 dump=$2
export LARVANTO_TODAY=2027-01-04
fails=0
compare() { # what, then the library's and the program's bytes as files
    if ! cmp -s "$2" "$3"; then
        echo "FAIL $1: $(cmp "$2" "$3" 2>&1 | head -1)"
        diff "$2" "$3" | head -4
        fails=$((fails + 1))
    fi
}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for population in window italy; do
    for case in "0 0 10000 1000" "42 0 9000 4096" "42 5000 9000 777" "7 123456789 300 1"; do
        read -r seed skip count chunk <<<"$case"
        "$dump" persons "$population" "$seed" "$skip" "$count" "$chunk" >"$work/library"
        "$program" --population "$population" --seed "$seed" --skip "$skip" --count "$count" \
            --format tsv --no-header >"$work/program"
        compare "$population seed $seed skip $skip count $count" "$work/library" "$work/program"
    done
    DUMP_UNIQUE=1 "$dump" persons "$population" 3 100 20000 5000 >"$work/library"
    "$program" --population "$population" --seed 3 --skip 100 --count 20000 --unique \
        --format tsv --no-header >"$work/program"
    compare "$population --unique" "$work/library" "$work/program"
    for case in "3 0 6000 1000" "42 4090 6000 777"; do
        read -r seed skip count chunk <<<"$case"
        DUMP_FIELDS=all "$dump" persons "$population" "$seed" "$skip" "$count" "$chunk" \
            >"$work/library"
        "$program" --population "$population" --seed "$seed" --skip "$skip" --count "$count" \
            --fields all --format tsv --no-header >"$work/program"
        compare "$population --fields all seed $seed skip $skip" "$work/library" "$work/program"
        DUMP_DEFECTS=125000 "$dump" persons "$population" "$seed" "$skip" "$count" "$chunk" \
            >"$work/library"
        "$program" --population "$population" --seed "$seed" --skip "$skip" --count "$count" \
            --defects 12.5 --format tsv --no-header >"$work/program"
        compare "$population --defects seed $seed skip $skip" "$work/library" "$work/program"
    done
    DUMP_UNIQUE=1 DUMP_DEFECTS=50000 "$dump" persons "$population" 3 100 20000 5000 >"$work/library"
    "$program" --population "$population" --seed 3 --skip 100 --count 20000 --unique --defects 5 \
        --format tsv --no-header >"$work/program"
    compare "$population --unique --defects" "$work/library" "$work/program"
done
{
    "$program" --population italy --seed 5 --count 3000 --format tsv --no-header | cut -f10
    "$program" --seed 5 --count 3000 --format tsv --no-header | cut -f10 | tr A-Z a-z
    printf 'RSSMRC77C05H501S\nXXX\n  rssmrc77c05h5o1s \n\x01\xff\nRSSMRC77C05H501\n\n'
    printf 'RSSMRC77C05Z999X\nRSSMRC27C65H501X\n%02000d\n' 0
} >"$work/codes"
"$dump" check <"$work/codes" >"$work/library"
"$program" --check --format tsv <"$work/codes" >"$work/program" || true
compare "--check" "$work/library" "$work/program"
[[ $fails -eq 0 ]] && echo "library and command line agree"
exit $((fails > 0))
