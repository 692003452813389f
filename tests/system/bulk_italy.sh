#!/usr/bin/env bash
# The population italy, whole runs of the program: the same bytes whatever the threads and the
# shards; --sex, --born and --abroad at their extremes; a directory without the tables it needs;
# and 1,000,000 persons of one seed read independently (italy_reference.py): every row against
# data/ and the tax code standard, and the shares, years and birthplaces over the whole run.
#   bulk_italy.sh PROGRAM DIRECTORY REFERENCE DATA_DIR
set -uo pipefail
program=$1 directory=$2 reference=$3 data=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAIL: $*" >&2; failed=1; }
pass() { echo "-- $*"; }
run() { LC_ALL=C timeout 120 "$program" --directory "$directory" --population italy "$@"; }
same() { cmp -s "$1" "$2" || fail "$3: $(cmp "$1" "$2" 2>&1 | head -1)"; }
check() { # CSV ARGS...: every row, and the run's figures
    /usr/bin/python3 "$reference" "$data" "$@" || fail "italy_reference.py $*"
}

# --- Threads and shards --------------------------------------------------------------------------
for jobs in 1 2 7; do
    run --count 60000 --seed 21 --jobs "$jobs" >"$work/jobs$jobs.csv"
    run --count 9000 --seed 21 --jobs "$jobs" --format json >"$work/jobs$jobs.json"
done
for jobs in 2 7; do
    same "$work/jobs1.csv" "$work/jobs$jobs.csv" "--jobs $jobs against --jobs 1"
    same "$work/jobs1.json" "$work/jobs$jobs.json" "json, --jobs $jobs against --jobs 1"
done
run --count 60000 --seed 22 --jobs 7 >"$work/other.csv"
cmp -s "$work/jobs1.csv" "$work/other.csv" && fail "--seed 21 and --seed 22 gave the same persons"
pass "the bytes do not depend on --jobs 1, 2 or 7"

cuts=(0 4095 4096 4097 4098 12295 20000)
for format in csv tsv jsonl; do
    run --count 20000 --seed 31 --format "$format" >"$work/single.$format"
    : >"$work/joined.$format"
    for ((i = 0; i + 1 < ${#cuts[@]}; i++)); do
        header=()
        ((i > 0)) && header=(--no-header)
        run --count $((cuts[i + 1] - cuts[i])) --skip "${cuts[i]}" --seed 31 --format "$format" \
            --jobs $((i + 1)) "${header[@]}" >>"$work/joined.$format"
    done
    same "$work/single.$format" "$work/joined.$format" "$format shards at ${cuts[*]}"
done
run --count 20000 --seed 31 --no-header >"$work/single-noheader.csv"
seq 0 7 | parallel -k -j 8 "$program" --directory "$directory" --population italy --count 2500 \
    --seed 31 --skip '{= $_ *= 2500 =}' --no-header --jobs 1 >"$work/parallel.csv" ||
    fail "GNU parallel failed"
same "$work/single-noheader.csv" "$work/parallel.csv" "8 shards from GNU parallel"
# The window's persons are another sequence, and stay what they were.
LC_ALL=C "$program" --directory "$directory" --count 20000 --seed 31 >"$work/window.csv"
LC_ALL=C "$program" --directory "$directory" --count 20000 --seed 31 --population window \
    >"$work/window-named.csv"
same "$work/window.csv" "$work/window-named.csv" "--population window against none"
cmp -s "$work/window.csv" "$work/single.csv" && fail "italy gave the window's persons"
pass "shards at 4095, 4096, 4097 and over three blocks, and 8 from GNU parallel, join to the run"

run --count 3 --seed 5 --skip 1000000000000000 --no-header >"$work/far.csv"
run --count 4099 --seed 5 --skip $((1000000000000000 - 4096)) --no-header | tail -n 3 \
    >"$work/far-joined.csv"
same "$work/far.csv" "$work/far-joined.csv" "--skip 10^15 against the run that reaches it"
pass "--skip 10^15"

# --- The options at their extremes ------------------------------------------------------------
extreme() { # NAME REFERENCE_OPTIONS -- PROGRAM_OPTIONS
    local name=$1 options=()
    shift
    while [[ $1 != -- ]]; do options+=("$1"); shift; done
    shift
    run --count 20000 --seed 51 "$@" >"$work/$name.csv" || fail "$name: the run failed"
    check "$work/$name.csv" "${options[@]}"
}
extreme men --sex M -- --sex M
extreme women --sex F -- --sex F
extreme none-abroad --abroad 0 -- --abroad 0
extreme all-abroad --abroad 100 -- --abroad 100
extreme one-year --born 1975-1975 -- --born 1975-1975
extreme oldest --born 1917-1920 --abroad 50 -- --born 1917-1920 --abroad 50
# Nobody of today's residents is 110 or older.
for asked in "--born 1900-1900" "--age 110-150"; do
    run --count 5 $asked >"$work/out" 2>"$work/err"
    status=$?
    want="larvanto: no resident is of the sex, the ages and the birth years asked"
    [[ $status == 1 && ! -s $work/out && $(cat "$work/err") == "$want" ]] ||
        fail "$asked: status $status, stderr $(head -c 300 "$work/err")"
done
year=$(date +%Y)
extreme up-to-this-year --born "1900-$year" -- --born "1900-$year"
extreme all --sex F --abroad 100 --born 1990-1991 -- --sex F --abroad 100 --born 1990-1991
extreme adults --age 18-150 -- --age 18-150
extreme one-age-men --sex M --age 30-30 --abroad 50 -- --sex M --age 30-30 --abroad 50
extreme age-and-born --age 60-70 --born 1960-1962 -- --age 60-70 --born 1960-1962
# Born this year means born by today.
run --count 2000 --seed 52 --born "$year-$year" >"$work/this-year.csv"
late=$(tail -n +2 "$work/this-year.csv" | cut -d, -f3 | sort | tail -n 1)
[[ $late < $(date -d tomorrow +%F) ]] || fail "--born $year-$year: a person born on $late"
pass "--sex, --abroad, --born and --age at 0, 100, one year, the first and this year"

# --- Directories without what italy needs --------------------------------------------------------
for table in Places Populations; do
    cp "$directory" "$work/no-$table.mdb" &&
        sqlite3 "$work/no-$table.mdb" "DROP TABLE $table; VACUUM" || fail "cannot drop $table"
    LC_ALL=C timeout 10 "$program" --directory "$work/no-$table.mdb" --population italy \
        --count 5 >"$work/out" 2>"$work/err"
    status=$?
    want="larvanto: cannot use the directory $work/no-$table.mdb: it has no table $table, which"
    want+=" --population italy needs"
    [[ $status == 1 && ! -s $work/out && $(cat "$work/err") == "$want" ]] ||
        fail "without $table: status $status, stderr $(head -c 300 "$work/err")"
done
pass "a directory without Places or Populations: one line, status 1, nothing written"

# --- 1,000,000 persons ---------------------------------------------------------------------------
run --count 1000000 --seed 2026 >"$work/million.csv" || fail "the run of 1,000,000 failed"
check "$work/million.csv" --figures --today
pass "1,000,000 persons of seed 2026"
exit $failed
