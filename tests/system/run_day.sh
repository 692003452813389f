#!/usr/bin/env bash
# --today: a run takes the day given for today, in place of the local date. The documents of
# --fields are valid on it and the ages are counted to it (fields_reference.py, with that day);
# the population italy is born up to it; --check reads a code's century against it.
#   run_day.sh PROGRAM DIRECTORY REFERENCE DATA_DIR
set -uo pipefail
program=$1 directory=$2 reference=$3 data=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAIL: $*" >&2; failed=1; }
pass() { echo "-- $*"; }
run() { LC_ALL=C timeout 120 "$program" --directory "$directory" "$@"; }

for population in window italy; do
    run --population "$population" --count 20000 --seed 8 --fields all --today 2031-05-20 \
        >"$work/fields.csv" || fail "$population: --fields all --today failed"
    /usr/bin/python3 "$reference" "$data" 2031-05-20 "$work/fields.csv" ||
        fail "$population: the identities are not those of 2031-05-20"
done
pass "--fields all on another day: documents valid and ages counted on it"

# Born up to the day given, and so after the local date too.
run --population italy --count 50000 --seed 8 --today 2045-07-01 --format tsv --no-header |
    cut -f3 | sort >"$work/births"
last=$(tail -1 "$work/births")
[[ $last > 2040-01-01 && ! $last > 2045-07-01 ]] ||
    fail "--population italy --today 2045-07-01: the last birth is $last"
pass "--population italy born up to --today ($last)"

# A code of year 30 is of 1930 alone before 2030, and may be of 2030 after it.
read -r code born < <(run --population italy --count 1 --seed 8 --today 2045-07-01 \
    --born 2030-2030 --fields tax_code,birth_date --format tsv --no-header)
[[ $born == 2030-* ]] || fail "--born 2030-2030 gave a birth on '$born'"
for pair in "2027-01-04 19${born:2}" "2045-07-01 19${born:2} $born"; do
    read -r today births <<<"$pair"
    birth=$(run --check --today "$today" --format tsv --no-header "$code" | cut -f5)
    [[ $birth == "$births" ]] || fail "--check --today $today $code: birth dates '$birth'"
done
pass "--check --today reads the century against the day given"
exit $failed
