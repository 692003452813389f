# shellcheck shell=bash
# Shared by the real-window tests: a private X server with a window manager, the program under it,
# and what a person does to it. Source it; every wait is bounded and every process it starts is
# ended on exit.
set -euo pipefail

# CTest gives the project's version (tests/system/CMakeLists.txt).
: "${LARVANTO_VERSION:?the project version, set by CTest}"
readonly main_title="^Larvanto v\\. ${LARVANTO_VERSION//./\\.}\$"

scratch=$(mktemp -d)
started=()
app=    # the program's process, set by start_program
wid=    # its main window, set by await_main_window
status= # its exit status, set by await_exit

cleanup() {
    local i
    for ((i = ${#started[@]} - 1; i >= 0; i--)); do
        kill "${started[i]}" 2>/dev/null || true
    done
    rm -rf "$scratch"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    if [[ -s $scratch/program.log ]]; then
        echo "--- program output" >&2
        cat "$scratch/program.log" >&2
    fi
    exit 1
}

note() { echo "-- $*"; }

# require COMMAND...: fails at once, naming the command, when one is not installed; a wait on a
# missing command would only time out.
require() {
    local command
    for command; do
        command -v "$command" >/dev/null ||
            fail "$command is not installed (tools/install-deps.sh --test installs it)"
    done
}

# wait_for WHAT SECONDS COMMAND...: runs COMMAND every 0.1 s until it succeeds.
wait_for() {
    local what=$1 tries=$(($2 * 10)) i
    shift 2
    for ((i = 0; i < tries; i++)); do
        "$@" >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    fail "gave up waiting for $what"
}

# Xvfb picks a free display itself (-displayfd), so tests can run side by side.
start_display() {
    require Xvfb icewm xdotool
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$scratch/display" \
        >"$scratch/xvfb.log" 2>&1 &
    started+=($!)
    wait_for "the X server to start" 10 test -s "$scratch/display"
    DISPLAY=":$(tr -d '[:space:]' <"$scratch/display")"
    export DISPLAY
    # -noreset: a server whose last client leaves resets itself and refuses connections for a
    # moment, and the window manager, started just after this probe left, would end at once.
    wait_for "the X server at $DISPLAY to answer" 10 xdotool getdisplaygeometry
    mkdir -m 700 "$scratch/runtime" "$scratch/icewm"
    export XDG_RUNTIME_DIR=$scratch/runtime
    export ICEWM_PRIVCFG=$scratch/icewm
    icewm >"$scratch/icewm.log" 2>&1 &
    started+=($!)
    local i
    for ((i = 0; i < 100; i++)); do
        xdotool search --class '^icewm$' >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    # Say what became of it: a wait alone cannot tell a slow start from one that failed.
    local state="still running"
    kill -0 "${started[-1]}" 2>/dev/null || state="ended"
    fail "gave up waiting for the window manager to start (icewm $state; its output:" \
        "$(tail -n 5 "$scratch/icewm.log"))"
}

# start_program PATH: starts the program under the private display and sets $app.
start_program() {
    QT_QPA_PLATFORM=xcb "$1" >"$scratch/program.log" 2>&1 &
    app=$!
    started+=("$app")
}

# visible_windows [REGEX]: ids of the program's mapped windows, those whose title matches REGEX.
visible_windows() {
    xdotool search --all --onlyvisible --pid "$app" --name "${1:-.}" 2>/dev/null || true
}

no_window() { [[ -z $(visible_windows "$1") ]]; }

describe_windows() {
    local w shown
    shown=$(visible_windows)
    [[ -n $shown ]] || { printf ' the program shows no window'; return; }
    printf ' the program shows'
    for w in $shown; do printf ' "%s"' "$(xdotool getwindowname "$w")"; done
}

# await_window WHAT REGEX: prints the id of the program's window titled REGEX once it is mapped,
# waiting up to 10 s. The search is tried again rather than left to --sync: Debian 12's xdotool
# ends a search with BadWindow when any window goes away while it looks (xdotool#334), such as
# the window of the program run just before.
await_window() {
    local what=$1 regex=$2 id='' i
    for ((i = 0; i < 200; i++)); do
        id=$(xdotool search --all --onlyvisible --pid "$app" --name "$regex" 2>/dev/null |
            head -n 1) || true
        [[ -z $id ]] || break
        sleep 0.05
    done
    [[ -n $id ]] || fail "$what (title matching $regex) did not appear within 10 s;$(
        describe_windows)"
    echo "$id"
}

# activate ID WHAT: has the window manager give the window ID the keyboard.
activate() {
    timeout 5 xdotool windowactivate --sync "$1" >/dev/null 2>&1 ||
        fail "the window manager did not activate $2 within 5 s"
}

await_main_window() {
    wid=$(await_window "the main window" "$main_title")
    activate "$wid" "the main window"
}

# press KEYS...: types on the keyboard into the active window, as a person does.
press() {
    xdotool key --clearmodifiers "$@"
}

# answer ID KEYS: activates the message box ID and types KEYS into it.
answer() {
    activate "$1" "the message box"
    press "$2"
}

running() {
    local stat
    stat=$(cat "/proc/$app/stat" 2>/dev/null) || return 1
    stat=${stat##*) }
    [[ ${stat%% *} != Z ]]
}

# await_exit: waits up to 10 s for the program to end and sets $status to its exit status.
await_exit() {
    local i
    for ((i = 0; i < 100; i++)); do
        running || break
        sleep 0.1
    done
    running && fail "the program is still running 10 s after it was asked to end"
    # shellcheck disable=SC2034 # read by the scripts that source this
    {
        status=0
        wait "$app" || status=$?
    }
}

# cpu_ticks: user plus system CPU time of the program so far, in clock ticks.
cpu_ticks() {
    local stat fields
    stat=$(cat "/proc/$app/stat") || fail "the program is gone"
    read -ra fields <<<"${stat##*) }"
    echo $((fields[11] + fields[12]))
}

# assert_at_rest: a program waiting for the user uses next to no CPU. Generous on purpose: this
# catches a busy loop, not slowness.
assert_at_rest() {
    local hz before used_ms
    hz=$(getconf CLK_TCK)
    before=$(cpu_ticks)
    sleep 2
    used_ms=$((($(cpu_ticks) - before) * 1000 / hz))
    ((used_ms < 500)) || fail "the program used $used_ms ms of CPU over 2 s at rest: it spins"
}

clipboard() { timeout 2 xclip -selection clipboard -o 2>/dev/null; }

# Client-area position of each box, by its object name.
declare -Ar box_at=(
    [txtCognome]="120 168" [txtNome]="120 192" [txtDataNascita]="120 216"
    [txtComune]="120 264" [txtProvincia]="304 264" [txtcell]="120 288" [txthome]="120 312"
    [txtCodiceFiscale]="120 336")

# read_box NAME: the text of the box NAME read back as a person does: click it, select all, copy,
# paste. The clipboard first holds a marker: an empty box copies nothing, so the marker left in
# place reads as the empty text.
read_box() {
    local marker="nothing copied $RANDOM" text i x y
    read -r x y <<<"${box_at[$1]}"
    # xclip stays behind to serve the marker: keep it off this function's output.
    printf '%s' "$marker" | xclip -selection clipboard -i >/dev/null 2>&1
    # It takes the clipboard only after it has gone to the background.
    for ((i = 0; i < 20; i++)); do
        [[ $(clipboard) == "$marker" ]] && break
        sleep 0.05
    done
    xdotool mousemove --window "$wid" $((x + 5)) $((y + 5)) click 1
    # A second try, because a key released in the municipality box may complete it once more and
    # so drop the selection before the copy; a person would just copy again.
    for _ in 1 2; do
        press ctrl+a ctrl+c
        for ((i = 0; i < 10; i++)); do
            text=$(clipboard) || text=$marker
            [[ $text != "$marker" ]] && break 2
            sleep 0.05
        done
    done
    [[ $text != "$marker" ]] && printf '%s' "$text"
    return 0
}

# generate: presses Enter for a new person and waits until the type-ahead and any regeneration
# after a directory miss have settled, that is until the birthplace reads the same twice in a row.
generate() {
    local previous='' current i
    press Return
    for ((i = 0; i < 30; i++)); do
        sleep 0.3
        current=$(read_box txtComune)
        [[ -n $current && $current == "$previous" ]] && return 0
        previous=$current
    done
    fail "the birthplace box never settled after Enter (last read: '$current')"
}
