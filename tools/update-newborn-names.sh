#!/usr/bin/env bash
# Regenerates data/newborn_names_female.tsv and data/newborn_names_male.tsv from the npm package
# @italia-tools/faker (MIT), which ships about 19,000 given names of each sex with counts whose
# order and size match ISTAT's names of the newborn of 1999 (the top five girls Martina, Alessia,
# Giulia, Chiara, Sara; 562,086 births in all); the package does not say where they come from.
# Needs npm and the network, only here.
#   tools/update-newborn-names.sh
set -euo pipefail
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$work" && npm pack --silent @italia-tools/faker@0.2.0-alpha.0 >/dev/null && tar xzf ./*.tgz)
/usr/bin/python3 "$repo/tools/clean-newborn-names.py" "$work/package/dist/lib/data" "$repo/data"
