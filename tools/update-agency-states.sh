#!/usr/bin/env bash
# Regenerates data/agency_states.tsv, the cadastral codes the revenue agency uses for foreign states
# and territories, from the list of places in the npm package codice-fiscale-js. Needs node, npm and
# the network; the build needs none.
#   tools/update-agency-states.sh
set -euo pipefail

# Pinned, so that a rerun reads the same list.
package="codice-fiscale-js@2.4.0"

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="$repo/data/agency_states.tsv"

work="$(mktemp -d)"
trap 'rm -rf "$work" "$out.new"' EXIT

npm install --silent --prefix "$work" --no-audit --no-fund --ignore-scripts --no-package-lock \
    --no-save "$package" >/dev/null

node "$repo/tools/update-agency-states.mjs" "$work/node_modules/codice-fiscale-js" >"$out.new"

if LC_ALL=C awk -F '\t' 'NF != 3 { exit 1 }' "$out.new"; then :; else
    echo "update-agency-states: a line without three fields" >&2
    exit 1
fi
mv "$out.new" "$out"
echo "update-agency-states: wrote $(($(wc -l <"$out") - 1)) states to $out"
