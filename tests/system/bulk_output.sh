#!/usr/bin/env bash
# What a bulk run writes: the same bytes for the same seed whatever the threads, shards that
# concatenate to the single run at awkward boundaries (also made by GNU parallel), the persons
# the definition of seeds and blocks in docs/bulk.md gives, with and without the places' lives in the
# directory, well-formed formats, UTF-8 under any locale, and no widget library loaded.
#   bulk_output.sh PROGRAM DIRECTORY REFERENCE PLACES_TSV
set -uo pipefail
program=$1 directory=$2 reference=$3 places=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAIL: $*" >&2; failed=1; }
pass() { echo "-- $*"; }
run() { LC_ALL=C timeout 60 "$program" --directory "$directory" "$@"; }
same() { cmp -s "$1" "$2" || fail "$3: $(cmp "$1" "$2" 2>&1 | head -1)"; }

# --- One seed, one sequence -------------------------------------------------------------------
for format in csv tsv json jsonl; do
    run --count 3000 --seed 11 --format "$format" >"$work/a.$format"
    run --count 3000 --seed 11 --format "$format" >"$work/b.$format"
    same "$work/a.$format" "$work/b.$format" "--seed 11 --format $format twice"
done
run --count 3000 --seed 12 >"$work/other.csv"
cmp -s "$work/a.csv" "$work/other.csv" && fail "--seed 11 and --seed 12 gave the same persons"
run --count 100 >"$work/random1.csv"
run --count 100 >"$work/random2.csv"
cmp -s "$work/random1.csv" "$work/random2.csv" && fail "two runs without --seed were the same"
pass "same seed, same bytes; other seeds and no seed differ"

for jobs in 1 2 7 16; do
    run --count 100000 --seed 21 --jobs "$jobs" >"$work/jobs$jobs.csv"
done
for jobs in 2 7 16; do
    same "$work/jobs1.csv" "$work/jobs$jobs.csv" "--jobs $jobs against --jobs 1"
done
run --count 9000 --seed 21 --jobs 1 --format json >"$work/jobs1.json"
run --count 9000 --seed 21 --jobs 16 --format json >"$work/jobs16.json"
same "$work/jobs1.json" "$work/jobs16.json" "json, --jobs 16 against --jobs 1"
pass "the bytes do not depend on --jobs"

# --- Shards ------------------------------------------------------------------------------------
# Pieces [0, 4095) [4095, 4096) [4096, 4097) [4097, 4098) [4098, 12295) [12295, 20000): single
# persons on each side of the first block boundary, and a piece over three blocks.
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
pass "shards at 4095, 4096, 4097, a piece of 1 and one over three blocks join to the single run"

run --count 20000 --seed 31 --no-header >"$work/single-noheader.csv"
seq 0 7 | parallel -k -j 8 "$program" --directory "$directory" --count 2500 --seed 31 \
    --skip '{= $_ *= 2500 =}' --no-header --jobs 1 >"$work/parallel.csv" ||
    fail "GNU parallel failed"
same "$work/single-noheader.csv" "$work/parallel.csv" "8 shards from GNU parallel"
pass "GNU parallel over 8 shards"

# json: every shard is an array of its own; jsonl lines are the single run's lines.
run --count 10 --seed 31 --skip 4090 --format json >"$work/shard.json"
/usr/bin/python3 - "$work/shard.json" "$work/single.jsonl" <<'PY' || fail "json shard"
import json, sys
shard = json.load(open(sys.argv[1], encoding="utf-8"))
lines = open(sys.argv[2], encoding="utf-8").read().splitlines()
assert shard == [json.loads(line) for line in lines[4090:4100]], "not persons 4090 to 4099"
PY
pass "a json shard is an array of the persons it names"

# --- The definition ----------------------------------------------------------------------------
check_sequence() { # SEED SKIP COUNT
    run --count "$3" --skip "$2" --seed "$1" --no-header >"$work/sequence.csv"
    /usr/bin/python3 "$reference" sequence "$directory" "$1" "$2" "$work/sequence.csv" "$places" ||
        fail "persons $2 to $(($2 + $3 - 1)) of seed $1 differ from the definition in docs/bulk.md"
}
check_sequence 0 0 2000
check_sequence 18446744073709551615 4090 12
check_sequence 7 $((1000000000000000 - 4096 + 13)) 8
pass "persons as docs/bulk.md defines them, those the rule replaced too, across blocks, near 10^15"

run --count 5 --skip 1000000000000000 --seed 5 >"$work/far.csv"
[[ $(wc -l <"$work/far.csv") == 6 ]] || fail "--skip 10^15 --count 5: $(wc -l <"$work/far.csv") lines"
tail -n +2 "$work/far.csv" >"$work/far-rows.csv"
/usr/bin/python3 "$reference" sequence "$directory" 5 1000000000000000 "$work/far-rows.csv" \
    "$places" || fail "--skip 10^15 gave other persons"
pass "--skip 10^15 --count 5"

# --- A directory without the places' lives ------------------------------------------------------
# As one of one's own or one made before them: the persons of the rule without dates, said once.
cp "$directory" "$work/undated.mdb" && sqlite3 "$work/undated.mdb" "DROP TABLE Places; VACUUM" ||
    fail "cannot make a directory without table Places"
LC_ALL=C timeout 60 "$program" --directory "$work/undated.mdb" --count 20000 --seed 31 --jobs 7 \
    >"$work/undated.csv" 2>"$work/undated.err" || fail "the run without the places' lives failed"
note="larvanto: the directory $work/undated.mdb has no table Places: birthplaces are not checked"
note+=" against birth dates"
[[ $(cat "$work/undated.err") == "$note" ]] || fail "standard error: $(head -c 300 "$work/undated.err")"
tail -n +2 "$work/undated.csv" | head -n 4200 >"$work/undated-rows.csv"
/usr/bin/python3 "$reference" sequence "$work/undated.mdb" 31 0 "$work/undated-rows.csv" ||
    fail "without the places' lives the persons are not those of the definition without them"
# The same persons wherever the rule does not apply: a row differs only where the undated run's
# birthplace did not exist on its birth date, and the dated run has no such row.
/usr/bin/python3 - "$places" "$work/undated.csv" "$work/single.csv" <<'PY' || fail "the rule"
import csv, sys
lives = {}
for line in list(open(sys.argv[1], encoding="utf-8"))[1:]:
    code, _, _, _, begin, end = line.rstrip("\n").split("\t")
    lives.setdefault(code, []).append((begin, end))
def existed(row):
    return any(b <= row[2] < e for b, e in lives.get(row[6].strip(" "), []))
undated, dated = (list(csv.reader(open(p, newline="", encoding="utf-8"))) for p in sys.argv[2:4])
assert len(undated) == len(dated) == 20001 and undated[0] == dated[0]
changed = 0
for number, (old, new) in enumerate(zip(undated[1:], dated[1:]), 1):
    assert existed(new), f"row {number}: {new}"
    if old != new:
        changed += 1
        assert not existed(old), f"row {number} changed though its birthplace existed: {old}"
    else:
        assert existed(old), f"row {number} kept though its birthplace did not exist: {old}"
assert changed > 0
print(f"-- {changed} of 20000 persons changed, each born where no place then was")
PY
pass "without table Places: one line on standard error, the persons of old; with it, only those"

# --- Formats and text --------------------------------------------------------------------------
/usr/bin/python3 - "$work" <<'PY' || fail "the formats do not read back alike"
import csv, json, sys
work = sys.argv[1]
fields = ["surname", "given_name", "birth_date", "sex", "birthplace", "province",
          "cadastral_code", "mobile", "address", "tax_code"]
raw = open(f"{work}/a.csv", "rb").read()
assert raw.count(b"\r\n") == 3001 and raw.count(b"\n") == 3001, "csv lines end in CRLF"
rows = list(csv.reader(open(f"{work}/a.csv", newline="", encoding="utf-8")))
assert rows[0] == fields and len(rows) == 3001
tsv = [line.split("\t") for line in open(f"{work}/a.tsv", encoding="utf-8").read().splitlines()]
assert tsv == rows, "tsv"
array = json.load(open(f"{work}/a.json", encoding="utf-8"))
assert [list(o.keys()) for o in array] == [fields] * 3000, "json keys"
assert [list(o.values()) for o in array] == rows[1:], "json values"
lines = [json.loads(l) for l in open(f"{work}/a.jsonl", encoding="utf-8").read().splitlines()]
assert lines == array, "jsonl"
PY
pass "csv (CRLF), tsv, json and jsonl hold the same persons"

LC_ALL=C iconv -f UTF-8 -t UTF-8 "$work/jobs1.csv" >/dev/null || fail "the output is not UTF-8"
LC_ALL=C grep -q -P '[\x80-\xff]' "$work/jobs1.csv" || fail "no name beyond ASCII to check"
LC_ALL=C.UTF-8 "$program" --directory "$directory" --count 100000 --seed 21 >"$work/utf8.csv"
same "$work/jobs1.csv" "$work/utf8.csv" "LC_ALL=C against LC_ALL=C.UTF-8"
pass "UTF-8, whatever the locale"

# --- No widgets --------------------------------------------------------------------------------
LD_DEBUG=libs "$program" --directory "$directory" --count 1 2>"$work/libs" >/dev/null
grep -q 'libsqlite3' "$work/libs" || fail "LD_DEBUG showed no libraries at all"
if grep -E -q 'libQt6(Gui|Widgets)|larvanto-window' "$work/libs"; then
    fail "a widget library is loaded: $(grep -E -o 'libQt6(Gui|Widgets)[^ ]*' "$work/libs" | head -1)"
fi
pass "no widget library loaded"
exit $failed
