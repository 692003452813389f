#!/usr/bin/env bash
# Builds the libFuzzer targets of the core with clang (ASan and UBSan on) and runs each one from
# its seed corpus for a number of executions, a million unless told otherwise.
#   tools/fuzz.sh [RUNS]
# A finding stops the run and leaves the input in build/fuzz/findings/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build/fuzz
runs=${1:-1000000}

# The libraries under test need libFuzzer's coverage hooks too, not only the targets.
flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined"
flags+=" -fno-omit-frame-pointer"
cmake -S "$root" -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DBUILD_TESTING=OFF -DLARVANTO_FUZZ=ON -DCMAKE_CXX_FLAGS="$flags" >/dev/null
cmake --build "$build" -j8 --target fuzz_taxcode fuzz_birthdate fuzz_taxcode_check

mkdir -p "$build/findings"
status=0
for target in taxcode birthdate taxcode_check; do
    # New inputs go to a corpus in the build folder, so the seeds in the tree stay as they are.
    corpus=$build/corpus/$target
    mkdir -p "$corpus"
    start=$(date +%s%N)
    outcome="no finding"
    if ! "$build/tests/fuzz/fuzz_$target" -runs="$runs" -print_final_stats=1 \
        -artifact_prefix="$build/findings/$target-" "$corpus" "$root/tests/fuzz/corpus/$target" \
        >"$build/fuzz_$target.log" 2>&1; then
        status=1
        outcome="FINDING (see $build/fuzz_$target.log)"
        tail -n 30 "$build/fuzz_$target.log" >&2
    fi
    elapsed_ms=$((($(date +%s%N) - start) / 1000000))
    executed=$(sed -n 's/^stat::number_of_executed_units: *//p' "$build/fuzz_$target.log")
    printf 'fuzz_%s: %s; %s executions in %d.%03d s\n' "$target" "$outcome" "${executed:-?}" \
        $((elapsed_ms / 1000)) $((elapsed_ms % 1000))
done
exit "$status"
