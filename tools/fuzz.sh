#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (ASan and UBSan on) and runs each one from its seed
# corpus for a number of inputs: a million, the directory audit ten million.
#   tools/fuzz.sh [-runs=N] [-jobs=J] [TARGET...]
# -runs=N   N inputs for every target in place of its own number.
# -jobs=J   each target's inputs shared out over J processes side by side (default: the
#           processors this process may run on, at most 6).
# TARGET    some of the targets below, by name without fuzz_ (default: all).
# A finding stops that target's run, leaves the input in build/fuzz/findings/ and makes the
# script end with status 1 once every target has run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build/fuzz

# Each target with its number of inputs. The file it reads is tests/fuzz/fuzz_NAME.cpp, its seeds
# tests/fuzz/corpus/NAME/, its dictionary tests/fuzz/NAME.dict when there is one.
targets=(
    "taxcode 1000000"
    "birthdate 1000000"
    "directory_audit 10000000"
    "command_line 1000000"
    "taxcode_check 1000000"
    "check_input 1000000"
)

runs=""
jobs=$(nproc)
((jobs > 6)) && jobs=6
chosen=()
for argument in "$@"; do
    case $argument in
    -runs=*) runs=${argument#-runs=} ;;
    -jobs=*) jobs=${argument#-jobs=} ;;
    -*)
        echo "fuzz.sh: unknown option $argument" >&2
        exit 2
        ;;
    *) chosen+=("$argument") ;;
    esac
done

selected=()
for entry in "${targets[@]}"; do
    name=${entry%% *}
    if ((${#chosen[@]} == 0)) || [[ " ${chosen[*]} " == *" $name "* ]]; then
        selected+=("$name ${runs:-${entry##* }}")
    fi
done
if ((${#selected[@]} == 0)); then
    echo "fuzz.sh: no such target: ${chosen[*]}" >&2
    exit 2
fi

# The libraries under test need libFuzzer's coverage hooks too, not only the targets.
flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined"
flags+=" -fno-omit-frame-pointer"
cmake -S "$root" -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DBUILD_TESTING=OFF -DLARVANTO_FUZZ=ON -DCMAKE_CXX_FLAGS="$flags" >/dev/null
cmake --build "$build" -j8 --target $(for entry in "${selected[@]}"; do echo "fuzz_${entry%% *}"; done)

mkdir -p "$build/findings"
status=0
for entry in "${selected[@]}"; do
    target=${entry%% *}
    total=${entry##* }
    # New inputs go to a corpus in the build folder, so the seeds in the tree stay as they are.
    corpus=$build/corpus/$target
    logs=$build/logs/$target
    mkdir -p "$corpus" "$logs"
    rm -f "$logs"/fuzz-*.log
    options=(-runs=$(((total + jobs - 1) / jobs)) -jobs="$jobs" -workers="$jobs"
        -print_final_stats=1 -timeout=60 -artifact_prefix="$build/findings/$target-")
    if [[ -f $root/tests/fuzz/$target.dict ]]; then
        options+=(-dict="$root/tests/fuzz/$target.dict")
    fi
    start=$(date +%s%N)
    outcome="no finding"
    # Each job writes fuzz-N.log into the folder it runs in.
    if ! (cd "$logs" && "$build/tests/fuzz/fuzz_$target" "${options[@]}" "$corpus" \
        "$root/tests/fuzz/corpus/$target" >"$logs/driver.log" 2>&1); then
        status=1
        outcome="FINDING (see $logs/)"
        for log in "$logs"/fuzz-*.log; do
            if grep -q -E '^(SUMMARY|==[0-9]+== ?ERROR)' "$log"; then
                tail -n 30 "$log" >&2
                break
            fi
        done
    fi
    elapsed_ms=$((($(date +%s%N) - start) / 1000000))
    executed=$(cat "$logs"/fuzz-*.log | sed -n 's/^stat::number_of_executed_units: *//p' |
        awk '{ sum += $1 } END { print sum + 0 }')
    printf 'fuzz_%s: %s; %s inputs in %d.%03d s on %d jobs, %d a second\n' "$target" \
        "$outcome" "$executed" $((elapsed_ms / 1000)) $((elapsed_ms % 1000)) "$jobs" \
        $((executed * 1000 / (elapsed_ms > 0 ? elapsed_ms : 1)))
done
exit "$status"
