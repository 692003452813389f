#!/usr/bin/env bash
# --fields, whole runs of the program, both populations: the default columns' bytes unchanged and
# independent of the new ones; the same bytes whatever the threads and the shards; refused lists;
# and 1,000,000 persons with --fields all --unique read by fields_reference.py, which checks every
# row's identity by the published rules and data/ (a sample by python3-stdnum).
#   bulk_fields.sh PROGRAM DIRECTORY REFERENCE DATA_DIR
set -uo pipefail
program=$1 directory=$2 reference=$3 data=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAIL: $*" >&2; failed=1; }
pass() { echo "-- $*"; }
run() { LC_ALL=C timeout 120 "$program" --directory "$directory" "$@"; }
same() { cmp -s "$1" "$2" || fail "$3: $(cmp "$1" "$2" 2>&1 | head -1)"; }
default=surname,given_name,birth_date,sex,birthplace,province,cadastral_code,mobile,address,tax_code

for population in window italy; do
    for format in csv tsv json jsonl; do
        run --population "$population" --count 9000 --seed 3 --format "$format" >"$work/plain"
        run --population "$population" --count 9000 --seed 3 --format "$format" \
            --fields "$default" >"$work/listed"
        same "$work/plain" "$work/listed" "$population $format: --fields of the default columns"
    done
    # The default columns of --fields all are the default rows.
    run --population "$population" --count 9000 --seed 3 --format tsv >"$work/plain"
    run --population "$population" --count 9000 --seed 3 --format tsv --fields all |
        cut -f 1-10 >"$work/cut"
    same "$work/plain" "$work/cut" "$population: the first ten columns of --fields all"
    # Columns in another order are the same values.
    run --population "$population" --count 9000 --seed 3 --format tsv --fields all >"$work/all"
    run --population "$population" --count 9000 --seed 3 --format tsv \
        --fields iban,tax_code,passport_expires,email >"$work/some"
    cut -f 20,10,27,18 --output-delimiter=$'\t' "$work/all" |
        awk -F'\t' -v OFS='\t' '{ print $3, $1, $4, $2 }' >"$work/picked"
    same "$work/picked" "$work/some" "$population: columns chosen and ordered by --fields"

    for jobs in 1 3; do
        run --population "$population" --count 20000 --seed 9 --jobs "$jobs" --fields all \
            >"$work/jobs$jobs.csv"
    done
    same "$work/jobs1.csv" "$work/jobs3.csv" "$population: --jobs 3 against --jobs 1"
    {
        run --population "$population" --count 4100 --seed 9 --fields all
        run --population "$population" --count 15900 --skip 4100 --seed 9 --fields all --no-header
    } >"$work/joined.csv"
    same "$work/jobs1.csv" "$work/joined.csv" "$population: two shards against one run"
done
pass "the default columns unchanged; the same bytes for any --jobs and split"

# A refused list: exit 2, one line on standard error that names the field, nothing written.
refused() { # LIST WORD
    run --count 5 --fields "$1" >"$work/out" 2>"$work/err"
    local status=$?
    [[ $status -eq 2 ]] || fail "--fields '$1': exit $status, not 2"
    [[ -s $work/out ]] && fail "--fields '$1': wrote to standard output"
    [[ $(wc -l <"$work/err") -eq 1 ]] || fail "--fields '$1': not one line: $(cat "$work/err")"
    grep -qF -- "$2" "$work/err" || fail "--fields '$1': the line does not name $2: $(cat "$work/err")"
}
refused "nope" "'nope'"
refused "iban,Iban" "'Iban'"
refused "iban,email,iban" "'iban' is given twice"
refused "" "empty field name"
refused "iban,,email" "empty field name"
refused "iban," "empty field name"
refused "all,iban" "'all'"
run --count 5 --unique --fields iban >/dev/null 2>"$work/err"
[[ $? -eq 2 ]] && grep -q "tax_code" "$work/err" || fail "--unique without tax_code: $(cat "$work/err")"
run --count 300000000 --unique --fields tax_code,id_card_number >/dev/null 2>"$work/err"
[[ $? -eq 2 ]] && grep -q "id_card_number" "$work/err" ||
    fail "--unique past the cards' span: $(cat "$work/err")"
pass "refused field lists"

for population in window italy; do
    run --population "$population" --count 1000000 --seed 2027 --fields all --unique \
        >"$work/million.csv" || fail "$population: the run of 1,000,000 failed"
    forms=()
    [[ $population == italy ]] && forms=(--house-forms)
    /usr/bin/python3 "$reference" "$data" "$(date +%F)" "$work/million.csv" --unique "${forms[@]}" ||
        fail "fields_reference.py, $population"
done
pass "1,000,000 persons of each population, every identity by its rules"
exit $failed
