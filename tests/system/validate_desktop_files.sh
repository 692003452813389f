#!/usr/bin/env bash
# The desktop entry and the AppStream metainfo pass their validators without a warning.
#   validate_desktop_files.sh PACKAGING_DIR
set -euo pipefail
entry=$1/larvanto.desktop
metainfo=$1/io.github.larvanto.Larvanto.metainfo.xml

if ! report=$(desktop-file-validate "$entry" 2>&1) || grep -qE ': (error|warning):' <<<"$report"; then
    echo "FAIL: desktop-file-validate $entry:"$'\n'"$report" >&2
    exit 1
fi
appstreamcli validate --no-net --strict --explain "$metainfo" ||
    { echo "FAIL: appstreamcli rejects $metainfo (see above)" >&2; exit 1; }
