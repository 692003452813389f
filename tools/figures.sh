#!/usr/bin/env bash
# Builds a release configuration with the benchmarks, runs every benchmark and the whole-process
# measurements (tools/figures.py), and prints one Markdown table: each figure beside its goal,
# pass or miss, and each speed of a whole process also against a floor process run in turn with
# it, since this host's speed drifts.
#   tools/figures.sh [BUILD_DIR]        (default: build/figures)
# Needs Xvfb and xdotool (tools/install-deps.sh --test). Takes about ten minutes, two of them the
# run of 10^8 persons with --unique and the count of its codes (LARVANTO_FIGURES_LARGE=0 leaves
# that row out).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$root/build/figures}")
work=$(mktemp -d)
xvfb=""
cleanup() {
    if [[ -n $xvfb ]]; then kill "$xvfb" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT

echo "Building $build (Release, with benchmarks)..." >&2
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON \
    -DLARVANTO_BENCHMARKS=ON >"$work/configure.log" || { cat "$work/configure.log" >&2; exit 1; }
# Another area that does not compile must not hide the figures of the rest: keep going, and
# require only the program itself and the floor process. Four jobs: the host is shared.
case $(sed -n 's/^CMAKE_GENERATOR:INTERNAL=//p' "$build/CMakeCache.txt") in
Ninja*) keep_going=(-k 0) ;;
*Makefiles) keep_going=(-k) ;;
*) keep_going=() ;;
esac
if ! cmake --build "$build" -j4 -- "${keep_going[@]}" >"$work/build.log" 2>&1; then
    echo "warning: parts of the build failed; measuring what was built" >&2
    cmake --build "$build" -j4 --target larvanto floor_process >>"$work/build.log" 2>&1 ||
        { tail -n 40 "$work/build.log" >&2; exit 1; }
fi

mapfile -t benches < <(find "$build" -type f -executable -name 'bench_*' | sort)
for bench in "${benches[@]}"; do
    name=$(basename "$bench")
    echo "Running $name..." >&2
    # Benchmarks that make a window get the offscreen platform; the locale is pinned as in the tests.
    if ! QT_QPA_PLATFORM=offscreen LANG=C LC_ALL=C "$bench" --benchmark_repetitions=10 \
        --benchmark_report_aggregates_only=true --benchmark_out_format=json \
        --benchmark_out="$work/$name.json" >"$work/$name.log" 2>&1; then
        echo "warning: $name failed:" >&2
        tail -n 5 "$work/$name.log" >&2
    fi
done

# A private X server whose screen is also a memory-mapped XWD file: the measurement reads the
# pixels straight from it, so a poll costs a memory compare instead of a screenshot process.
# -br gives a black root, so nothing but a client's painting changes the screen.
display=":$((200 + RANDOM % 700))"
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp -br -fbdir "$work" >"$work/xvfb.log" 2>&1 &
xvfb=$!
for _ in $(seq 100); do
    [[ -s $work/Xvfb_screen0 ]] && DISPLAY=$display xdotool getdisplaygeometry >/dev/null 2>&1 &&
        break
    sleep 0.05
done

# The peers of a bulk run: general fake-data libraries for Node, installed into the scratch folder
# of this run only, and a small script that makes persons with each as CSV lines.
peers=""
if command -v node >/dev/null && command -v npm >/dev/null; then
    echo "Installing the peers with npm..." >&2
    mkdir -p "$work/peers"
    if (cd "$work/peers" && npm init -y >/dev/null &&
        npm install --no-audit --no-fund @faker-js/faker @italia-tools/faker) \
        >"$work/npm.log" 2>&1; then
        cat >"$work/peers/peers.mjs" <<'JS'
// Persons from a general fake-data library, as CSV lines on standard output.
//   node peers.mjs faker-js|italia-tools COUNT
import { fakerIT as faker } from '@faker-js/faker';
import { ItFaker } from '@italia-tools/faker';

const [library, countText] = process.argv.slice(2);
const count = Number(countText);
const field = (text) => (/[",\n]/.test(text) ? `"${text.replaceAll('"', '""')}"` : text);
let buffer = '';
const put = (row) => {
  buffer += row.map((value) => field(String(value))).join(',') + '\r\n';
  if (buffer.length > 1 << 16) {
    process.stdout.write(buffer);
    buffer = '';
  }
};
if (library === 'faker-js') {
  for (let i = 0; i < count; i++) {
    put([faker.person.lastName(), faker.person.firstName('male'),
         faker.date.birthdate().toISOString().slice(0, 10), 'M', faker.location.city(),
         faker.location.state({ abbreviated: true }), faker.phone.number(),
         faker.location.streetAddress()]);
  }
} else {
  const itFaker = new ItFaker();
  for (let i = 0; i < count; i++) {
    const p = await itFaker.itPerson.generatePerson({ gender: 'male' });
    put([p.lastName, p.firstName, new Date(p.birthDate).toISOString().slice(0, 10), 'M',
         p.birthPlace.city, p.birthPlace.province, p.contacts.phone, p.address, p.fiscalCode]);
  }
}
process.stdout.write(buffer);
JS
        peers=$work/peers
    else
        echo "warning: npm could not install the peers; see below" >&2
        tail -n 5 "$work/npm.log" >&2
    fi
fi

echo "Measuring the whole program under Xvfb..." >&2
LARVANTO_PEERS=$peers /usr/bin/python3 "$root/tools/figures.py" "$build/larvanto" \
    "$build/tests/app/floor_process" "$work" "$display"
