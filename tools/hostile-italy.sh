#!/usr/bin/env bash
# Times the population italy over a hostile directory against the shipped one, in turns: a copy
# of the shipped Comuni.mdb with 89,000 one-day municipalities added, three a day from 1930, that
# hold nearly all the weight, so that nearly every birth pays the 64 attempts and the pick of
# the day. Prints each run's seconds and the ratio of the medians.
#   tools/hostile-italy.sh PROGRAM [RUNS]     (Comuni.mdb beside PROGRAM; needs python3)
set -euo pipefail
program=$(realpath "$1")
runs=${2:-9}
shipped=$(dirname "$program")/Comuni.mdb
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$shipped" "$work/hostile.mdb"
python3 - "$work/hostile.mdb" <<'PY'
import datetime, sqlite3, sys
db = sqlite3.connect(sys.argv[1])
taken = {row[0] for row in db.execute("SELECT code FROM Places")}
codes = [f"{l}{n:03d}" for l in "ABCDEFGHILM" for n in range(1000) if f"{l}{n:03d}" not in taken]
first = datetime.date(1930, 1, 1)
rows = []
for k in range(89000):
    begin = first + datetime.timedelta(days=(k * 7) % 33000)
    rows.append((codes[k % len(codes)], "C", f"Hostile {k}", "RM", begin.isoformat(),
                 (begin + datetime.timedelta(days=1)).isoformat()))
db.executemany("INSERT INTO Places VALUES (?, ?, ?, ?, ?, ?)", rows)
db.executemany("INSERT INTO Populations VALUES (?, 30000)", [(c,) for c in {r[0] for r in rows}])
db.commit()
PY
run() {
    local start end
    start=$(date +%s.%N)
    "$program" --population italy --count 200000 --seed 5 --jobs 1 "$@" >/dev/null
    end=$(date +%s.%N)
    echo "$end - $start" | bc
}
for _ in $(seq "$runs"); do
    echo "$(run --directory "$shipped") $(run --directory "$work/hostile.mdb")"
done | sort -n -k2 | tee "$work/times" | sed 's/^/shipped, hostile: /'
sort -n -k1 "$work/times" | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}' >"$work/shipped"
sort -n -k2 "$work/times" | awk '{a[NR]=$2} END {print a[int((NR+1)/2)]}' >"$work/hostile"
echo "median shipped $(cat "$work/shipped") s, hostile $(cat "$work/hostile") s, ratio $(echo "scale=1; $(cat "$work/hostile") / $(cat "$work/shipped")" | bc)"
