#!/usr/bin/env bash
# The manual page documents every option the program's --help lists, each under its own entry.
#   manual_page.sh PROGRAM MANUAL_PAGE
set -euo pipefail
program=$1 page=$2

help=$(env -u DISPLAY -u WAYLAND_DISPLAY "$program" --help)
# The option lines of --help start with two spaces and a dash: "  -h, --help  ...".
mapfile -t options < <(grep -E '^  -' <<<"$help" | grep -oE -- '--[a-z][a-z0-9-]*' | sort -u)
((${#options[@]} > 0)) || { echo "FAIL: no option found in --help:"$'\n'"$help" >&2; exit 1; }

# An option's entry is a .TP paragraph whose tag line names it: .B \-\-count or .BI \-\-count " N".
tags=$(grep -A1 -xF '.TP' "$page")
missing=()
for option in "${options[@]}"; do
    escaped=${option//-/\\\\-}
    grep -qE "^\.B[IR]? (.*[ \"])?${escaped}([ \"]|$)" <<<"$tags" || missing+=("$option")
done
if ((${#missing[@]})); then
    echo "FAIL: $page has no entry for: ${missing[*]}" >&2
    exit 1
fi
echo "-- $page documents ${options[*]}"
