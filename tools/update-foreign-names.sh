#!/usr/bin/env bash
# Regenerates data/foreign_names.tsv (tools/make-foreign-names.py says how) with the surnames and
# given names of the npm package @faker-js/faker (MIT) as the tails of the lists it has a locale
# for. Needs npm and the network, only here.
#   tools/update-foreign-names.sh
set -euo pipefail
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$work" && npm pack --silent @faker-js/faker@10.6.0 >/dev/null && tar xzf ./*.tgz)
/usr/bin/python3 "$repo/tools/make-foreign-names.py" "$work/package/dist" "$repo/data/foreign_names.tsv"
