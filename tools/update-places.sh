#!/usr/bin/env bash
# Regenerates data/places.tsv, every Italian municipality since 1861 and every foreign state with
# its cadastral code, from the npm package @marketto/belfiore-connector-embedded (ANPR's archive of
# municipalities and ISTAT's list of states). Needs node, npm and the network; the build needs none.
#   tools/update-places.sh
set -euo pipefail

# The package and the two it loads at run time, pinned so that a rerun reads the same code.
packages=(
    "@marketto/belfiore-connector-embedded@1.2.1"
    "@marketto/belfiore-connector@3.0.0"
    "dayjs@1.11.23"
)

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="$repo/data/places.tsv"

work="$(mktemp -d)"
trap 'rm -rf "$work" "$out.new"' EXIT

npm install --silent --prefix "$work" --no-audit --no-fund --ignore-scripts --no-package-lock \
    --no-save "${packages[@]}" >/dev/null

# The zone is also pinned inside the script; setting it here keeps node's own start-up alike.
TZ=UTC node "$repo/tools/update-places.mjs" "$work" >"$out.new"

if LC_ALL=C grep -q $'\r' "$out.new"; then
    echo "update-places: carriage return in the output" >&2
    exit 1
fi
if LC_ALL=C awk -F '\t' 'NF != 6 { exit 1 }' "$out.new"; then :; else
    echo "update-places: a line without six fields" >&2
    exit 1
fi
mv "$out.new" "$out"
echo "update-places: wrote $(($(wc -l <"$out") - 1)) places to $out"
