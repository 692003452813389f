#!/usr/bin/env bash
# Regenerates data/names_by_year.tsv from the tables of the names of the newborn of 1999 to 2021
# that timendum extracted from ISTAT's name counter (contanomi), in the public GitHub repository
# timendum/timendum.github.io at the commit that added them (2024-02-20).
# Needs git and the network, only here.
#   tools/update-names-by-year.sh
set -euo pipefail
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
commit=4632f5676f406f72ab68c7086a9509d804552696
folder=content/posts/classifica-nomi-italia
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
git clone --quiet --bare --filter=blob:none https://github.com/timendum/timendum.github.io \
    "$work/source.git"
for table in femminili maschili; do
    git -C "$work/source.git" show "$commit:$folder/nomi-$table.csv" >"$work/$table.tsv"
done
/usr/bin/python3 "$repo/tools/names-by-year.py" "$work/femminili.tsv" "$work/maschili.tsv" \
    >"$repo/data/names_by_year.tsv"
