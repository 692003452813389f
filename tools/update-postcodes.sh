#!/usr/bin/env bash
# Regenerates data/postcodes.tsv from GeoNames' postal codes of Italy (IT.zip, CC BY 4.0), joined to
# the municipalities of data/residences.tsv by tools/postcodes.py. Needs curl, unzip, python3 and the
# network; the build itself needs none. With a file IT.txt already at hand: tools/postcodes.py IT.txt.
#   tools/update-postcodes.sh
set -euo pipefail

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

curl -fsSL -o "$work/IT.zip" "https://download.geonames.org/export/zip/IT.zip"
unzip -q "$work/IT.zip" IT.txt -d "$work"
"$repo/tools/postcodes.py" "$work/IT.txt" >"$work/postcodes.tsv"
mv "$work/postcodes.tsv" "$repo/data/postcodes.tsv"
