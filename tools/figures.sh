#!/usr/bin/env bash
# Builds a release configuration with the benchmarks, runs every benchmark and the whole-process
# measurements, and prints one Markdown table: each figure beside its goal, pass or miss.
#   tools/figures.sh [BUILD_DIR]        (default: build/figures)
# Needs Xvfb and xdotool (tools/install-deps.sh --test). Takes about two minutes.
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
# require only the program itself.
case $(sed -n 's/^CMAKE_GENERATOR:INTERNAL=//p' "$build/CMakeCache.txt") in
Ninja*) keep_going=(-k 0) ;;
*Makefiles) keep_going=(-k) ;;
*) keep_going=() ;;
esac
if ! cmake --build "$build" -j8 -- "${keep_going[@]}" >"$work/build.log" 2>&1; then
    echo "warning: parts of the build failed; measuring what was built" >&2
    cmake --build "$build" -j8 --target larvanto >>"$work/build.log" 2>&1 ||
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
LARVANTO_PEERS=$peers /usr/bin/python3 - "$build/larvanto" "$work" "$display" <<'PY'
import json, mmap, os, re, statistics, struct, subprocess, sys, time
from pathlib import Path

program, work, display = sys.argv[1], Path(sys.argv[2]), sys.argv[3]
env = dict(os.environ, DISPLAY=display, QT_QPA_PLATFORM="xcb", LANG="C", LC_ALL="C")

# --- Benchmarks: medians of the 10 repetitions -------------------------------------------------
def medians(path):
    out = {}
    for b in json.loads(path.read_text()).get("benchmarks", []):
        if b.get("aggregate_name") != "median":
            continue
        scale = {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}[b.get("time_unit", "ns")]
        out[b["run_name"]] = {"real": b["real_time"] * scale, "cpu": b["cpu_time"] * scale,
                              "counters": b}
    return out

bench = {p.stem: medians(p) for p in sorted(work.glob("bench_*.json"))}

def duration(ns):
    if ns < 1e3:
        return f"{ns:.1f} ns"
    if ns < 1e6:
        return f"{ns / 1e3:.2f} µs"
    return f"{ns / 1e6:.2f} ms"

rows = []
def row(figure, goal, measured, ok):
    rows.append((figure, goal, measured, "—" if ok is None else ("pass" if ok else "**miss**")))

# A benchmark by its registered name, whatever suffixes (/repeats:10, /real_time) it carries.
def find(exe, name):
    return next((m for n, m in bench.get(exe, {}).items() if n.split("/")[0] == name), None)

def single(exe, name, figure, goal, limit_ns, clock):
    found = find(exe, name)
    if found is None:
        why = "not built" if exe not in bench else f"{name} not reported"
        row(figure, goal, f"— ({exe}: {why})", None)
        return
    row(figure, goal, duration(found[clock]), found[clock] <= limit_ns)

single("bench_taxcode", "BM_CalcoloCodFis", "`CalcoloCodFis`, one call", "≤ 100 ns", 100, "real")
single("bench_lookup", "BM_Lookup", "One directory lookup (seek and three field reads)",
       "≤ 5 µs", 5e3, "real")
# One iteration is one press; a miss runs further cycles inside it, so the benchmark reports CPU
# seconds per cycle as a counter. Without that counter the press is the unit.
cycle = find("bench_cycle", "BM_GenerationCycle")
figure = "One generation cycle with its lookups, CPU time"
if cycle is None:
    single("bench_cycle", "BM_GenerationCycle", figure, "≤ 50 µs", 50e3, "cpu")
elif "cpu_per_cycle" in cycle["counters"]:
    per_cycle = cycle["counters"]["cpu_per_cycle"] * 1e9
    row(figure, "≤ 50 µs", f"{duration(per_cycle)} ({duration(cycle['cpu'])} a press of "
        f"{cycle['counters'].get('cycles', 0):.2f} cycles)", per_cycle <= 50e3)
else:
    row(figure + " (per press)", "≤ 50 µs", duration(cycle["cpu"]), cycle["cpu"] <= 50e3)

# Press to rest is judged against the 40 ticks of the 1 ms timer measured by the same executable.
ptr = bench.get("bench_press_to_rest")
figure = "Press to rest, real offscreen window, against 40 ticks of the 1 ms timer"
if ptr is None:
    row(figure, "within 5%", "— (bench_press_to_rest: not built)", None)
else:
    ticks = [n for n in ptr if re.search(r"tick|timer", n, re.I)]
    presses = [n for n in ptr if n not in ticks]
    if len(ticks) != 1 or not presses:
        row(figure, "within 5%", f"— (unrecognised benchmarks: {', '.join(ptr)})", None)
    else:
        ref = ptr[ticks[0]]["real"]
        for name in presses:
            got = ptr[name]["real"]
            row(f"{figure} ({name.split('/')[0]})", "within 5%",
                f"{duration(got)} vs {duration(ref)} ({(got / ref - 1) * 100:+.1f}%)",
                abs(got / ref - 1) <= 0.05)
        # The same presses by CPU: the cycle, its lookups, the 40 ticks and their repaints.
        for name in presses:
            cpu = ptr[name]["cpu"]
            row(f"CPU per press, real offscreen window ({name.split('/')[0]})", "≤ 2 ms",
                duration(cpu), cpu <= 2e6)

known = {("bench_taxcode", "BM_CalcoloCodFis"), ("bench_lookup", "BM_Lookup"),
         ("bench_cycle", "BM_GenerationCycle"), ("bench_bulk", "BM_BulkCsv"),
         ("bench_bulk", "BM_ItalyCsv")}
extra = [(exe, name, m) for exe, ms in bench.items() for name, m in ms.items()
         if (exe, name.split("/")[0]) not in known and exe != "bench_press_to_rest"]

# --- The screen -------------------------------------------------------------------------------
fb = open(work / "Xvfb_screen0", "rb")
screen = mmap.mmap(fb.fileno(), 0, access=mmap.ACCESS_READ)
header = struct.unpack(">25I", screen[:100])
first = header[0] + header[19] * 12          # header, then the colour map
bytes_per_line, height = header[12], header[5]
end = first + bytes_per_line * height
black = bytes(end - first)

def frame():
    return screen[first:end]

def pixel(x, y):
    o = first + y * bytes_per_line + x * 4    # 32-bit pixels, blue first
    b, g, r = screen[o], screen[o + 1], screen[o + 2]
    return r, g, b

def wait_until(test, timeout, step=0.0002):
    limit = time.monotonic() + timeout
    while time.monotonic() < limit:
        if test():
            return True
        time.sleep(step)
    return test()

def start():
    return subprocess.Popen([program], env=env, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)

def stop(proc):
    proc.terminate()
    proc.wait(timeout=10)
    wait_until(lambda: frame() == black, 5, 0.01)

def xdotool(*args):
    return subprocess.run(["xdotool", *args], env=env, check=True, capture_output=True,
                          text=True).stdout

# Start-up: from just before the fork and exec to the first moment the screen shows the whole
# window as it settles, banner, captions and boxes; a fixed frame, because the window opens
# centred, with empty boxes and no active caret. The settled frame is taken from a warm-up run,
# 1.5 s after its start. The first changed pixel is not the mark: a first partial flush of a few
# hundred bytes comes well before the whole window is on the screen.
warm = start()
time.sleep(1.5)
settled = frame()
stop(warm)
startups = []
for _ in range(10):
    t0 = time.monotonic()
    proc = start()
    painted = wait_until(lambda: frame() == settled, 5)
    t1 = time.monotonic()
    stop(proc)
    if painted:
        startups.append((t1 - t0) * 1e3)
if len(startups) == 10 and settled != black:
    median = statistics.median(startups)
    row("Start-up, exec to the first complete paint under Xvfb (median of 10)", "≤ 100 ms",
        f"{median:.1f} ms (range {min(startups):.0f}–{max(startups):.0f})", median <= 100)
else:
    row("Start-up, exec to the first complete paint under Xvfb (median of 10)", "≤ 100 ms",
        f"— (the window settled in only {len(startups)} of 10 runs)", False)

# 100 presses of Enter, each waited out to rest: the loading frame covers the surname box while a
# generation runs, so rest is that box green again and staying green for 100 ms (longer than the
# 10 ms watchdog needs to start a regeneration).
proc = start()
wait_until(lambda: frame() == settled, 5)
version = subprocess.run([program, "--version"], capture_output=True, text=True,
                         check=True).stdout.split()[-1]
title = "^Larvanto v\\. " + re.escape(version) + "$"
wid = xdotool("search", "--sync", "--onlyvisible", "--name", title).split()[0]
geometry = xdotool("getwindowgeometry", "--shell", wid)
x0 = int(re.search(r"X=(\d+)", geometry).group(1))
y0 = int(re.search(r"Y=(\d+)", geometry).group(1))
xdotool("windowfocus", "--sync", wid)
probe = (x0 + 330, y0 + 177)                 # the right end of txtCognome
green = (0, 255, 0)

def at_rest():
    limit = time.monotonic() + 0.1
    while time.monotonic() < limit:
        if pixel(*probe) != green:
            return False
        time.sleep(0.0005)
    return True

# CPU of all the program's threads, in ns: the scheduler's own count, finer than clock ticks.
def cpu_ns():
    return sum(int((task / "schedstat").read_text().split()[0])
               for task in Path(f"/proc/{proc.pid}/task").iterdir())

# What the program spends at rest (the caret's blink, any timer) is not the presses' own.
time.sleep(1)
rest_ns, rest_t = cpu_ns(), time.monotonic()
time.sleep(3)
rest_rate = (cpu_ns() - rest_ns) / (time.monotonic() - rest_t)

unseen = 0
presses_ns, presses_t = cpu_ns(), time.monotonic()
for _ in range(100):
    xdotool("key", "Return")
    if not wait_until(lambda: pixel(*probe) != green, 1):
        unseen += 1
    wait_until(at_rest, 5, 0.001)
spent = cpu_ns() - presses_ns
per_press = (spent - rest_rate * (time.monotonic() - presses_t)) / 100
row("CPU per press, real window under Xvfb (100 presses, less the CPU at rest)", "≤ 2 ms",
    f"{duration(per_press)} ({duration(spent / 100)} with the rest)", per_press <= 2e6)

status = Path(f"/proc/{proc.pid}/status").read_text()
hwm_kib = int(re.search(r"VmHWM:\s+(\d+) kB", status).group(1))
note = "" if unseen == 0 else f"; {unseen} presses showed no loading frame"
row("Peak resident memory after 100 presses (VmHWM)", "≤ 35 MiB",
    f"{hwm_kib / 1024:.1f} MiB{note}", hwm_kib <= 35 * 1024 and unseen == 0)

# Idle: at rest no timer but the caret's blink may wake the program. Over 10 s, CPU time from the
# scheduler's nanosecond count and wake-ups as voluntary context switches, of every thread
# (/proc/PID/task/*: schedstat, status); a thread that ends meanwhile counts until its end.
def idle_counters():
    counters = {}
    for task in Path(f"/proc/{proc.pid}/task").iterdir():
        try:
            cpu_ns = int((task / "schedstat").read_text().split()[0])
            wakeups = int(re.search(r"^voluntary_ctxt_switches:\s+(\d+)",
                                    (task / "status").read_text(), re.M).group(1))
        except (FileNotFoundError, ProcessLookupError):
            continue
        counters[task.name] = (cpu_ns, wakeups)
    return counters

time.sleep(1)
before, t0 = idle_counters(), time.monotonic()
time.sleep(10)
after, t1 = idle_counters(), time.monotonic()
grown = [tuple(a - b for a, b in zip(after[t], before.get(t, (0, 0)))) for t in after]
idle = sum(cpu for cpu, _ in grown) / 1e9 / (t1 - t0) * 100
per_second = sum(woken for _, woken in grown) / (t1 - t0)
row("Idle at rest over 10 s: CPU of one core, and wake-ups (all threads)",
    "< 0.05%, ≤ 3 a second", f"{idle:.3f}%, {per_second:.1f} a second",
    idle < 0.05 and per_second <= 3)
stop(proc)

# --- Persons in bulk ---------------------------------------------------------------------------
# Whole processes, as a user runs them: from just before the fork to the exit, with the peak
# resident memory; medians of 5 runs (of 20 for the first row).
cores = len(os.sched_getaffinity(0))
bulk_env = dict(os.environ, LANG="C", LC_ALL="C")

def whole(args):
    """Wall seconds, peak resident KiB and exit status of one run. GNU time reports the peak: a
    child forked from this script would count this script's pages in its own peak."""
    report = work / "time.txt"
    t0 = time.monotonic()
    done = subprocess.run(["/usr/bin/time", "-f", "%M", "-o", str(report), *args], env=bulk_env,
                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    elapsed = time.monotonic() - t0
    return elapsed, int(report.read_text().split()[-1]), done.returncode

def rate(args, persons, runs=5):
    results = [whole(args) for _ in range(runs)]
    if any(code != 0 for _, _, code in results):
        return None, None
    return persons / statistics.median(t for t, _, _ in results), max(m for _, m, _ in results)

def first_row(args, runs=20):
    """Seconds from the fork to the end of the first person's line on a pipe."""
    times = []
    for _ in range(runs):
        t0 = time.monotonic()
        proc = subprocess.Popen(args, env=bulk_env, stdout=subprocess.PIPE,
                                stderr=subprocess.DEVNULL)
        seen = b""
        while seen.count(b"\n") < 2:
            chunk = os.read(proc.stdout.fileno(), 1 << 16)
            if not chunk:
                break
            seen += chunk
        t1 = time.monotonic()
        proc.kill()
        proc.wait()
        proc.stdout.close()
        if seen.count(b"\n") >= 2:
            times.append(t1 - t0)
    return statistics.median(times) if len(times) == runs else None

def persons_rate(value):
    return "—" if value is None else f"{value:,.0f} a second"

bulk = [program, "--output", "/dev/null"]
one, one_peak = rate(bulk + ["--count", "2000000", "--jobs", "1"], 2_000_000)
row("Persons in bulk, one core: CSV to /dev/null, whole process (2,000,000)", "≥ 1,000,000 a second",
    persons_rate(one), one is not None and one >= 1e6)
eight, eight_peak = rate(bulk + ["--count", "16000000", "--jobs", "8"], 16_000_000)
if one and eight:
    row("Persons in bulk, --jobs 8 against --jobs 1 (16,000,000)", "≥ 6x (8 free cores)",
        f"{persons_rate(eight)}, {eight / one:.1f}x" + ("" if cores >= 8 else f" ({cores} cores)"),
        eight / one >= 6 if cores >= 8 else None)
every, every_peak = rate(bulk + ["--count", "16000000"], 16_000_000)
if one and every:
    row(f"Persons in bulk, all {cores} cores (the default --jobs)", "no goal",
        f"{persons_rate(every)}, {every / one:.1f}x", None)

for jobs in (1, 8):
    measured = next((m for n, m in bench.get("bench_bulk", {}).items()
                     if n.startswith(f"BM_BulkCsv/jobs:{jobs}/")), None)
    if measured is None:
        row(f"bench_bulk, --jobs {jobs}", "—", "— (bench_bulk: not built)", None)
        continue
    per_second = measured["counters"].get("items_per_second", 0)
    goal, ok = ("≥ 1,000,000 a second", per_second >= 1e6) if jobs == 1 else ("no goal", None)
    row(f"bench_bulk, persons a second with --jobs {jobs} (CSV to /dev/null)", goal,
        persons_rate(per_second), ok)

first = first_row([program, "--count", "1000000000"])
row("Persons in bulk: exec to the first person's line on a pipe (median of 20)", "≤ 15 ms",
    "—" if first is None else f"{first * 1e3:.1f} ms", first is not None and first <= 0.015)
for skip, what in (("1000000000000000", "10^15"), ("999999999999999", "10^15 - 1, the last of a block")):
    far = first_row([program, "--count", "1000000000", "--skip", skip])
    row(f"Persons in bulk: exec to the first line at --skip {what} (median of 20)", "≤ 20 ms",
        "—" if far is None else f"{far * 1e3:.1f} ms", far is not None and far <= 0.020)

_, json_peak = rate(bulk + ["--count", "2000000", "--jobs", "1", "--format", "json"], 2_000_000, 1)
for label, peak, jobs in (("--jobs 1, csv", one_peak, 1), ("--jobs 1, json", json_peak, 1),
                          ("--jobs 8, csv", eight_peak, 8), (f"--jobs {cores}, csv", every_peak, cores)):
    if peak is None:
        continue
    limit = 16 + (2 * jobs if jobs > 1 else 0)
    row(f"Persons in bulk: peak resident memory, {label}", f"< {limit} MiB",
        f"{peak / 1024:.1f} MiB", peak / 1024 < limit)

# The population italy: its rate against the window's, paired run by run as this host drifts, its
# first line and its peak, which holds its tables (about 3 MiB) beside the window's 16.
italy = bulk + ["--population", "italy"]
pairs = [(whole(italy + ["--count", "2000000", "--jobs", "1"]),
          whole(bulk + ["--count", "2000000", "--jobs", "1"])) for _ in range(5)]
if all(a[2] == 0 and b[2] == 0 for a, b in pairs):
    italy_rate = 2_000_000 / statistics.median(a[0] for a, _ in pairs)
    ratio = statistics.median(b[0] / a[0] for a, b in pairs)
    row("Persons of --population italy, one core: CSV to /dev/null, whole process (2,000,000)",
        "≥ 1,000,000 a second", f"{persons_rate(italy_rate)}, {ratio:.2f}x the window's",
        italy_rate >= 1e6)
    italy_peak = max(a[1] for a, _ in pairs)
    row("Persons of --population italy: peak resident memory, --jobs 1, csv", "< 16 MiB plus the data",
        f"{italy_peak / 1024:.1f} MiB", None)
first_italy = first_row([program, "--count", "1000000000", "--population", "italy"])
row("Persons of --population italy: exec to the first person's line on a pipe (median of 20)",
    "≤ 15 ms", "—" if first_italy is None else f"{first_italy * 1e3:.1f} ms",
    first_italy is not None and first_italy <= 0.015)
for jobs in (1, 8):
    measured = next((m for n, m in bench.get("bench_bulk", {}).items()
                     if n.startswith(f"BM_ItalyCsv/jobs:{jobs}/")), None)
    if measured is not None:
        row(f"bench_bulk, persons of italy a second with --jobs {jobs} (CSV to /dev/null)",
            "≥ 1,000,000 a second" if jobs == 1 else "no goal",
            persons_rate(measured["counters"].get("items_per_second", 0)),
            measured["counters"].get("items_per_second", 0) >= 1e6 if jobs == 1 else None)

peers_dir = os.environ.get("LARVANTO_PEERS", "")
if not peers_dir:
    row("Peers: @faker-js/faker (it), @italia-tools/faker", "—", "— (node or npm not available)", None)
else:
    script = os.path.join(peers_dir, "peers.mjs")
    for library, persons, factor in (("faker-js", 100_000, 10), ("italia-tools", 10_000, 100)):
        peer, _ = rate(["node", script, library, str(persons)], persons, 3)
        if peer is None:
            row(f"Peer {library}", f"≥ {factor}x slower", "— (the script failed)", None)
            continue
        mine = one if one else 0
        row(f"Peer @{library}/faker: persons a second, whole process ({persons:,})",
            f"larvanto --jobs 1 ≥ {factor}x", f"{persons_rate(peer)}; larvanto {mine / peer:.0f}x",
            mine / peer >= factor)

for exe, name, m in extra:
    row(f"{exe} {name}", "no goal", f"{duration(m['real'])} (CPU {duration(m['cpu'])})", None)

# --- The table --------------------------------------------------------------------------------
cpu = next((line.split(":", 1)[1].strip() for line in open("/proc/cpuinfo")
            if line.startswith("model name")), "unknown CPU")
print(f"Measured {time.strftime('%Y-%m-%d')} on {cpu}, {os.cpu_count()} hardware threads "
      f"(nproc {len(os.sched_getaffinity(0))}), Release build; benchmark figures are medians of "
      "10 repetitions.\n")
print("| Figure | Goal | Measured | |")
print("|---|---|---|---|")
for r in rows:
    print("| " + " | ".join(r) + " |")
PY
