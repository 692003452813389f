#!/usr/bin/env bash
# Builds the Debian package and has lintian review it as a Debian packager would (--pedantic, info
# tags shown): any error or warning fails, and so does any hardening tag, which lintian ranks as
# info. Skipped (77) where lintian is not installed; the set-up script's --test installs it.
#   lintian.sh CPACK_CONFIG
# shellcheck source=tests/system/lib.sh
source "$(dirname "$0")/lib.sh"

if ! command -v lintian >/dev/null; then
    echo "lintian is not installed (tools/install-deps.sh --test installs it): skipped"
    exit 77
fi

cpack -G DEB --config "$1" -B "$scratch/package" >"$scratch/cpack.log" 2>&1 ||
    fail "cpack failed: $(cat "$scratch/cpack.log")"
debs=("$scratch"/package/*.deb)
[[ ${#debs[@]} -eq 1 && -f ${debs[0]} ]] || fail "cpack made no single .deb: ${debs[*]}"

# lintian says on stderr that it runs as root; the tags come on stdout.
status=0
tags=$(lintian --pedantic --display-info --display-experimental "${debs[0]}" 2>"$scratch/lintian.log") ||
    status=$?
echo "$tags"
((status == 0 || status == 2)) || fail "lintian could not run (status $status): $(cat "$scratch/lintian.log")"
if grep -qE '^([EW]: |I: [^ ]+ hardening-)' <<<"$tags"; then
    fail "lintian finds errors, warnings or missing hardening in $(basename "${debs[0]}") (above)"
fi
note "lintian: no error, no warning and no hardening tag in $(basename "${debs[0]}")"
