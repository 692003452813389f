#!/usr/bin/env bash
# The options that need no display: help, version, a refused command line (bulk runs included),
# and the window asked for where there is no display. Each prints what it should where it should,
# with its status.
#   command_line.sh PROGRAM VERSION
set -uo pipefail
program=$1 version=$2
out=$(mktemp) err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT
failed=0
fail() { echo "FAIL: $*" >&2; failed=1; }

# whole FILE REGEX: the file's whole content, newlines included, matches the extended regex.
whole() {
    local content
    content=$(cat "$1"; echo x)
    [[ ${content%x} =~ ^$2$ ]]
}

# expect STATUS STDOUT_REGEX STDERR_REGEX ARGS...: regexes match the whole stream; '' means empty.
expect() {
    local status=$1 want_out=$2 want_err=$3
    shift 3
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM timeout 10 "$program" "$@" >"$out" 2>"$err"
    local got=$?
    [[ $got == "$status" ]] || fail "larvanto $*: status $got, not $status"
    whole "$out" "$want_out" || fail "larvanto $*: stdout was: $(cat "$out")"
    whole "$err" "$want_err" || fail "larvanto $*: stderr was: $(cat "$err")"
    echo "-- larvanto $*: status $got"
}

nl=$'\n'
# One line, in the style of every message: "larvanto: " and a lower-case start (or an option).
one_line="larvanto: [-a-z][^$nl]*$nl"
expect 0 "Usage: larvanto .*--version.*" '' --help
expect 0 "larvanto ${version//./\\.}$nl" '' --version
expect 2 '' "$one_line" --bogus
expect 2 '' "$one_line" stray
expect 1 '' "larvanto: no display found[^$nl]+$nl"
# A DISPLAY at which no X server answers: the same one line, where Qt would abort.
display=:$((200 + RANDOM % 500))
while [[ -e /tmp/.X11-unix/X${display#:} ]]; do display=:$((${display#:} + 1)); done
env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY=$display timeout 10 "$program" >"$out" 2>"$err"
got=$?
[[ $got == 1 ]] && whole "$out" '' &&
    whole "$err" "larvanto: no display found: no X server answers at DISPLAY=$display[^$nl]+$nl" ||
    fail "DISPLAY=$display of no server: status $got, stderr: $(cat "$err")"
echo "-- DISPLAY=$display of no server: status $got"

# A program without its window module: the display's verdict still comes first, and where a
# display needs no server, the module's absence is the one line.
alone=$(mktemp -d)
trap 'rm -f "$out" "$err"; rm -rf "$alone"' EXIT
cp "$program" "$alone/larvanto"
env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY=$display timeout 10 "$alone/larvanto" \
    >"$out" 2>"$err"
got=$?
[[ $got == 1 ]] && whole "$out" '' &&
    whole "$err" "larvanto: no display found: no X server answers at DISPLAY=$display[^$nl]+$nl" ||
    fail "no module, DISPLAY=$display of no server: status $got, stderr: $(cat "$err")"
env -u WAYLAND_DISPLAY QT_QPA_PLATFORM=offscreen timeout 10 "$alone/larvanto" >"$out" 2>"$err"
got=$?
[[ $got == 1 ]] && whole "$out" '' && whole "$err" "larvanto: cannot load the window: [^$nl]+$nl" ||
    fail "no module, offscreen: status $got, stderr: $(cat "$err")"
echo "-- no window module: status $got"

# Bulk runs: every value out of range, malformed or without --count is refused the same way.
refused=(
    "--count 0" "--count 1000000000001" "--count x" "--count -5" "--count 1e6" "--count 5k"
    "--count" "--count 5 --count 6" "--count 5 --format xml" "--count 5 --format CSV"
    "--count 5 --seed -1" "--count 5 --seed 18446744073709551616" "--count 5 --seed 0x10"
    "--count 5 --jobs 0" "--count 5 --jobs 257" "--count 5 --jobs x" "--count 5 --jobs"
    "--count 5 --skip -1" "--count 5 --skip 1000000000000001" "--count 5 --skip 1.5"
    "--skip 5" "--jobs 2" "--no-header" "--seed 1" "--format csv" "--output x.csv"
    "--directory Comuni.mdb" "--count 5 --no-header=1" "--count 5 extra"
    "--count 5 --population Italy" "--count 5 --population" "--population italy"
    "--count 5 --sex F" "--count 5 --population window --born 1950-1960" "--count 5 --abroad 5"
    "--count 5 --population italy --sex x" "--count 5 --population italy --sex FM"
    "--count 5 --population italy --born 1899-1950" "--count 5 --population italy --born 1990-1980"
    "--count 5 --population italy --born 1990" "--count 5 --population italy --born 3000-3001"
    "--count 5 --population italy --abroad 100.5" "--count 5 --population italy --abroad -1"
    "--count 5 --population italy --abroad 5%" "--count 5 --population italy --sex F --sex M"
)
for arguments in "${refused[@]}"; do
    # shellcheck disable=SC2086 # the words of each case are its arguments
    expect 2 '' "$one_line" $arguments
done
expect 2 '' "$one_line" --count 5 --output ''
expect 2 '' "$one_line" --count 5 --directory ''
exit $failed
