#!/usr/bin/env bash
# The desktop entry and the AppStream metainfo pass their validators without a warning.
#   validate_desktop_files.sh DESKTOP_ENTRY METAINFO
set -euo pipefail
entry=$1
metainfo=$2

if ! report=$(desktop-file-validate "$entry" 2>&1) || grep -qE ': (error|warning):' <<<"$report"; then
    echo "FAIL: desktop-file-validate $entry:"$'\n'"$report" >&2
    exit 1
fi

# As --strict does, every issue above pedantic fails, with one exception: validators older than
# AppStream 1.0 do not know its <developer> element yet and call it an unknown tag.
version=$(appstreamcli --version | grep -oE '[0-9]+\.[0-9]+(\.[0-9]+)?' | head -n 1)
known_gap='^I: [^ ]+ unknown-tag developer$'
[[ ${version%%.*} -ge 1 ]] && known_gap='^$'
status=0
report=$(appstreamcli validate --no-net --pedantic "$metainfo" 2>&1) || status=$?
issues=$(grep -E '^[EWI]: ' <<<"$report" | sed -E 's/:[0-9]+: / /' | grep -vE "$known_gap" || true)
if ((status != 0)) || [[ -n $issues ]]; then
    echo "FAIL: appstreamcli $version finds in $metainfo:"$'\n'"$report" >&2
    exit 1
fi
echo "-- appstreamcli $version: $(grep -E '^✔|^✘' <<<"$report" || echo "$report" | tail -n 1)"
