#!/usr/bin/env bash
# Regenerates data/given_names_female.tsv, data/given_names_male.tsv, data/surnames.tsv and
# data/names_added.tsv from the ranked lists in tools/names/ (weights by Zipf's law over the
# rank). Needs node; no network.
#   tools/update-names.sh
set -euo pipefail
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
node "$repo/tools/update-names.mjs" "$repo"
