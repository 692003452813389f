#!/usr/bin/env bash
# Regenerates data/surnames.tsv and data/surnames_regional.tsv (tools/make-surnames.py says how)
# from tools/names/surnames.txt and two npm packages, both MIT: @faker-js/faker (the Italian
# locale's 2,170 surnames) and @italia-tools/faker (the ten commonest surnames of each province).
# Needs npm and the network, only here.
#   tools/update-surnames.sh
set -euo pipefail
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for package in @faker-js/faker@10.6.0 @italia-tools/faker@0.2.0-alpha.0; do
    folder="$work/$(echo "$package" | tr -c 'a-z0-9\n' '_')"
    mkdir -p "$folder"
    (cd "$folder" && npm pack --silent "$package" >/dev/null && tar xzf ./*.tgz)
done
/usr/bin/python3 "$repo/tools/make-surnames.py" \
    "$work"/_faker_js_faker_10_6_0/package/dist/it-*.js \
    "$work"/_italia_tools_faker_0_2_0_alpha_0/package/dist/lib/data/lastNamesByProvince.json.cjs \
    "$repo"
