#!/usr/bin/python3
"""The measurements of tools/figures.sh, which builds what they need: reads the benchmarks' JSON
in WORK, times the whole program under the X server DISPLAY and in bulk, and prints one Markdown
table of the figures. This host's speed drifts, so every speed of a whole process is also given
against a floor process (FLOOR, tests/app/floor_process.cpp), run in turn with it, pair by pair:
the start floor (Qt Core and SQLite started, one line printed) for start-ups and first persons,
the spin floor (the same with a fixed chain of 200 million integer steps) for long runs.
  figures.py PROGRAM FLOOR WORK DISPLAY
"""
import contextlib, json, mmap, os, re, socket, statistics, struct, subprocess, sys, time
from pathlib import Path

program, floor, work, display = sys.argv[1], sys.argv[2], Path(sys.argv[3]), sys.argv[4]
env = dict(os.environ, DISPLAY=display, QT_QPA_PLATFORM="xcb", LANG="C", LC_ALL="C")
start_floor = [floor]
spin_floor = [floor, "--spin", "200"]
started_at = time.strftime("%Y-%m-%d %H:%M UTC", time.gmtime())
load_before = os.getloadavg()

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
def row(figure, goal, measured, ok, against="—"):
    rows.append((figure, goal, measured, against,
                 "—" if ok is None else ("pass" if ok else "**miss**")))

def ratio(value, which):
    return "—" if value is None else f"{value:.2f}x the {which} floor"

def to_exit(args, environment=None):
    """Seconds from just before the fork to the exit, output thrown away."""
    t0 = time.monotonic()
    subprocess.run(args, env=environment, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return time.monotonic() - t0

@contextlib.contextmanager
def one_core():
    """This script and what it starts on one processor, the last it may use."""
    allowed = os.sched_getaffinity(0)
    os.sched_setaffinity(0, {max(allowed)})
    try:
        yield
    finally:
        os.sched_setaffinity(0, allowed)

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
startups, ratios = [], []
for _ in range(10):
    t0 = time.monotonic()
    proc = start()
    painted = wait_until(lambda: frame() == settled, 5)
    t1 = time.monotonic()
    stop(proc)
    if painted:
        startups.append((t1 - t0) * 1e3)
        ratios.append((t1 - t0) / to_exit(start_floor))
figure = "Window: start-up, exec to the first complete paint under Xvfb (median of 10)"
if len(startups) == 10 and settled != black:
    median = statistics.median(startups)
    row(figure, "≤ 100 ms", f"{median:.1f} ms (range {min(startups):.0f}–{max(startups):.0f})",
        median <= 100, ratio(statistics.median(ratios), "start"))
else:
    row(figure, "≤ 100 ms", f"— (the window settled in only {len(startups)} of 10 runs)", False)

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

# --- Persons in bulk, and codes checked ------------------------------------------------------
# Whole processes, as a user runs them: from just before the fork to the exit, with the peak
# resident memory. Each speed is measured in rounds with its floor and its peers, A B C A B C ...,
# after one warm-up round; the figures are medians, the ratios medians of the rounds' own ratios.
cores = len(os.sched_getaffinity(0))
bulk_env = dict(os.environ, LANG="C", LC_ALL="C")

def whole(args, stdin=None):
    """Wall seconds, peak resident KiB and exit status of one run. GNU time reports the peak: a
    child forked from this script would count this script's pages in its own peak."""
    report = work / "time.txt"
    source = open(stdin, "rb") if stdin else subprocess.DEVNULL
    t0 = time.monotonic()
    done = subprocess.run(["/usr/bin/time", "-f", "%M", "-o", str(report), *args], env=bulk_env,
                          stdin=source, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    elapsed = time.monotonic() - t0
    if stdin:
        source.close()
    return elapsed, int(report.read_text().split()[-1]), done.returncode

def quick(args, stdin=None):
    """Wall seconds and exit status of a short run, which GNU time's own start would blur."""
    t0 = time.monotonic()
    done = subprocess.run(args, env=bulk_env, stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL)
    return time.monotonic() - t0, 0, done.returncode

class Rounds:
    """Named commands, each a list of arguments or (arguments, standard input), run in turn after
    WARMUP rounds that do not count: seconds, peak KiB and status of each, round by round."""
    def __init__(self, commands, count, measure=whole, warmup=1):
        self.names = list(commands)
        self.results = {name: [] for name in self.names}
        for index in range(warmup + count):
            for name, command in commands.items():
                args, stdin = command if isinstance(command, tuple) else (command, None)
                result = measure(args, stdin)
                if index >= warmup:
                    self.results[name].append(result)

    def ok(self, *names):
        return all(code == 0 for name in names for _, _, code in self.results[name])

    def seconds(self, name):
        return statistics.median(t for t, _, _ in self.results[name])

    def peak(self, name):
        return max(m for _, m, _ in self.results[name])

    def ratio(self, a, b):
        return statistics.median(x[0] / y[0] for x, y in zip(self.results[a], self.results[b]))

def per_second(value, unit="a second"):
    return "—" if value is None else f"{value:,.0f} {unit}"

def milliseconds(seconds):
    return f"{seconds * 1e3:.1f} ms"

def first_line(args, runs=20):
    """Seconds from the fork to the end of the first person's line on a pipe, and the same run's
    time over the start floor's, paired run by run; medians."""
    times, ratios = [], []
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
            ratios.append((t1 - t0) / to_exit(start_floor, bulk_env))
    if len(times) != runs:
        return None, None
    return statistics.median(times), statistics.median(ratios)

bulk = [program, "--output", "/dev/null"]
italy = bulk + ["--population", "italy"]

# The first person: the whole process that makes one, on one processor, against the process
# that starts the same libraries and prints a line.
with one_core():
    first = Rounds({"floor": start_floor, "window": [program, "--count", "1"],
                    "italy": [program, "--count", "1", "--population", "italy"]}, 20,
                   measure=quick)
window_first = first.ratio("window", "floor")
row("First person of the window's population: `--count 1`, whole process, one processor "
    "(median of 20)", "≤ 2.0x the start floor", milliseconds(first.seconds("window")),
    window_first <= 2.0, ratio(window_first, "start"))
italy_first = first.ratio("italy", "window")
row("First person of `--population italy`: `--count 1`, whole process, one processor "
    "(median of 20)", "≤ 1.5x the window's", f"{milliseconds(first.seconds('italy'))}, "
    f"{italy_first:.2f}x the window's", italy_first <= 1.5,
    ratio(first.ratio("italy", "floor"), "start"))

for what, args, goal, limit in (
        ("the window's population", [program, "--count", "1000000000"], "≤ 15 ms", 0.015),
        ("--skip 10^15", [program, "--count", "1000000000", "--skip", "1000000000000000"],
         "≤ 20 ms", 0.020),
        ("--skip 10^15 - 1, the last of a block",
         [program, "--count", "1000000000", "--skip", "999999999999999"], "≤ 20 ms", 0.020),
        ("`--population italy`", [program, "--count", "1000000000", "--population", "italy"],
         "≤ 15 ms", 0.015)):
    seconds, against = first_line(args)
    row(f"Exec to the first person's line on a pipe, {what} (median of 20)", goal,
        "—" if seconds is None else milliseconds(seconds), seconds is not None and
        seconds <= limit, ratio(against, "start"))

# Rates on one core (--jobs 1), the window's persons and Italy's, with their peaks.
one = Rounds({"floor": spin_floor, "window": bulk + ["--count", "2000000", "--jobs", "1"],
              "italy": italy + ["--count", "2000000", "--jobs", "1"],
              "json": bulk + ["--count", "2000000", "--jobs", "1", "--format", "json"],
              "fields": italy + ["--count", "1000000", "--jobs", "1", "--fields", "all"]}, 5)
one_rate = 2e6 / one.seconds("window") if one.ok("window") else None
row("Persons in bulk, one core: CSV to /dev/null, whole process (2,000,000)",
    "≥ 1,000,000 a second", per_second(one_rate), one_rate is not None and one_rate >= 1e6,
    ratio(one.ratio("window", "floor"), "spin"))
json_rate = 2e6 / one.seconds("json") if one.ok("json") else None
row("Persons in bulk, one core: JSON to /dev/null, whole process (2,000,000)", "no goal",
    per_second(json_rate), None, ratio(one.ratio("json", "floor"), "spin"))
italy_rate = 2e6 / one.seconds("italy") if one.ok("italy") else None
row("Persons of `--population italy`, one core: CSV to /dev/null, whole process (2,000,000)",
    "≥ 1,500,000 a second", per_second(italy_rate) + f", {one.ratio('italy', 'window'):.2f}x "
    "the window's time", italy_rate is not None and italy_rate >= 1.5e6,
    ratio(one.ratio("italy", "floor"), "spin"))
fields_rate = 1e6 / one.seconds("fields") if one.ok("fields") else None
row("Persons of `--population italy` with `--fields all`, one core: CSV to /dev/null, whole "
    "process (1,000,000)", "≥ 1,500,000 a second",
    per_second(fields_rate) + f", peak {one.peak('fields') / 1024:.1f} MiB",
    fields_rate is not None and fields_rate >= 1.5e6, ratio(one.ratio("fields", "floor"), "spin"))

many = Rounds({"floor": spin_floor, "one": bulk + ["--count", "4000000", "--jobs", "1"],
               "eight": bulk + ["--count", "16000000", "--jobs", "8"],
               "every": bulk + ["--count", "16000000"]}, 3)
if many.ok("one", "eight", "every"):
    one_many = 4e6 / many.seconds("one")
    eight = 16e6 / many.seconds("eight")
    every = 16e6 / many.seconds("every")
    row("Persons in bulk, `--jobs 8` against `--jobs 1` (16,000,000 and 4,000,000)",
        "≥ 6x (8 free cores)", f"{per_second(eight)}, {eight / one_many:.1f}x" +
        ("" if cores >= 8 else f" ({cores} cores)"), eight / one_many >= 6 if cores >= 8 else None,
        ratio(many.ratio("eight", "floor"), "spin"))
    row(f"Persons in bulk, all {cores} cores (the default `--jobs`, 16,000,000)", "no goal",
        f"{per_second(every)}, {every / one_many:.1f}x", None,
        ratio(many.ratio("every", "floor"), "spin"))

for label, peak, jobs in (("`--jobs 1`, csv", one.peak("window"), 1),
                          ("`--jobs 1`, json", one.peak("json"), 1),
                          ("`--jobs 8`, csv", many.peak("eight"), 8),
                          (f"`--jobs {cores}`, csv", many.peak("every"), cores)):
    limit = 16 + (2 * jobs if jobs > 1 else 0)
    row(f"Persons in bulk: peak resident memory, {label}", f"< {limit} MiB",
        f"{peak / 1024:.1f} MiB", peak / 1024 < limit)
row("Persons of `--population italy`: peak resident memory, `--jobs 1`, csv",
    "< 16 MiB plus its tables", f"{one.peak('italy') / 1024:.1f} MiB", None)

for jobs in (1, 8):
    for bench_name, what in (("BM_BulkCsv", "the window's population"),
                             ("BM_ItalyCsv", "`--population italy`"),
                             ("BM_BulkCsvUnique", "the window's population with `--unique`")):
        measured = next((m for n, m in bench.get("bench_bulk", {}).items()
                         if n.startswith(f"{bench_name}/jobs:{jobs}/")), None)
        if measured is None:
            continue
        value = measured["counters"].get("items_per_second", 0)
        one_job = jobs == 1 and bench_name != "BM_BulkCsvUnique"
        row(f"`bench_bulk`, {what}: persons a second with `--jobs {jobs}` (CSV, in the "
            "process)",
            "≥ 1,000,000 a second" if one_job else "no goal", per_second(value),
            value >= 1e6 if one_job else None)

# --unique: its rate and its memory against the same run without it, and a run of 10^8 whose
# codes are counted outside the program.
unique = Rounds({"floor": spin_floor, "plain": bulk + ["--count", "3000000", "--jobs", "1"],
                 "unique": bulk + ["--count", "3000000", "--jobs", "1", "--unique"]}, 5)
if unique.ok("plain", "unique"):
    row("`--unique`, 3,000,000 persons, `--jobs 1`, CSV to /dev/null", "≥ 1,000,000 a second",
        f"{per_second(3e6 / unique.seconds('unique'))}; without it "
        f"{per_second(3e6 / unique.seconds('plain'), '')}({unique.ratio('unique', 'plain'):.2f}x "
        "the time)", 3e6 / unique.seconds("unique") >= 1e6,
        ratio(unique.ratio("unique", "floor"), "spin"))
    per_person = (unique.peak("unique") - unique.peak("plain")) * 1024 / 3e6
    row("`--unique`, memory a person (peaks with and without it, 3,000,000 persons)",
        "≤ 12 bytes", f"{per_person:.1f} bytes: {unique.peak('unique') / 1024:.1f} MiB against "
        f"{unique.peak('plain') / 1024:.1f} MiB", per_person <= 12)

large = 100_000_000
if os.environ.get("LARVANTO_FIGURES_LARGE", "1") != "0":
    big = Rounds({"floor": spin_floor, "plain": bulk + ["--count", str(large)],
                  "unique": bulk + ["--count", str(large), "--unique"]}, 1, warmup=0)
    # The codes of the same run again, sorted outside the program: how many come twice.
    counted = subprocess.run(
        ["bash", "-c", f"set -o pipefail; '{program}' --count {large} --unique --format tsv "
         f"--no-header | cut -f10 | LC_ALL=C sort -S 2G --parallel=4 -T '{work}' | uniq -d | "
         "wc -l"], capture_output=True, text=True, env=bulk_env)
    repeats = int(counted.stdout) if counted.returncode == 0 else None
    row(f"`--unique`, 10^8 persons, the default `--jobs` ({cores}), CSV to /dev/null",
        "0 repeats", ("— (the count failed)" if repeats is None else f"{repeats} repeats") +
        f"; {big.seconds('unique'):.1f} s ({big.seconds('plain'):.1f} s without), peak "
        f"{big.peak('unique') / 1024:.0f} MiB", repeats == 0 and big.ok("plain", "unique"),
        ratio(big.ratio("unique", "floor"), "spin"))

# --check: codes one a line, and the program's own CSV read back with its fields.
codes, persons_csv = work / "codes.txt", work / "persons.csv"
subprocess.run(["bash", "-c", f"'{program}' --count 5000000 --seed 5 --format tsv --no-header | "
                f"cut -f10 >'{codes}'"], check=True, env=bulk_env)
subprocess.run([program, "--count", "1000000", "--seed", "6", "--output", str(persons_csv)],
               check=True, env=bulk_env)
check = Rounds({"floor": spin_floor,
                "codes": ([program, "--check", "--output", "/dev/null"], codes),
                "csv": ([program, "--check", "--output", "/dev/null"], persons_csv)}, 5)
if check.ok("codes"):
    row("`--check`, 5,000,000 codes one a line, whole process, to /dev/null",
        "≥ 2,000,000 a second", per_second(5e6 / check.seconds("codes")),
        5e6 / check.seconds("codes") >= 2e6, ratio(check.ratio("codes", "floor"), "spin"))
if check.ok("csv"):
    row("`--check` of Larvanto's own CSV, 1,000,000 rows, fields held against codes",
        "no goal", per_second(1e6 / check.seconds("csv"), "rows a second"), None,
        ratio(check.ratio("csv", "floor"), "spin"))
one_code = open(codes).readline().strip()
with one_core():
    started = Rounds({"floor": start_floor, "check": [program, "--check", one_code]}, 20,
                     measure=quick)
row("`--check` of one code given on the command line, whole process, one processor "
    "(median of 20)", "no goal", milliseconds(started.seconds("check")), None,
    ratio(started.ratio("check", "floor"), "start"))
measured = find("bench_check", "BM_CheckCodes")
if measured is not None:
    row("`bench_check`, one code read and written as a TSV record (in the process)", "no goal",
        per_second(measured["counters"].get("items_per_second", 0)), None)

# --- Peers ------------------------------------------------------------------------------------
peers_dir = os.environ.get("LARVANTO_PEERS", "")
if not peers_dir:
    row("Peers: @faker-js/faker (it), @italia-tools/faker", "—", "— (node or npm not available)",
        None)
else:
    script = os.path.join(peers_dir, "peers.mjs")
    for library, persons, factor in (("faker-js", 100_000, 10), ("italia-tools", 10_000, 100)):
        peer = Rounds({"floor": spin_floor, "peer": ["node", script, library, str(persons)]}, 3)
        if not peer.ok("peer"):
            row(f"Peer {library}", f"≥ {factor}x slower", "— (the script failed)", None)
            continue
        peer_rate = persons / peer.seconds("peer")
        mine = one_rate or 0
        row(f"Peer @{library}/faker: persons a second, whole process ({persons:,})",
            f"larvanto `--jobs 1` ≥ {factor}x", f"{per_second(peer_rate)}; larvanto "
            f"{mine / peer_rate:.0f}x", mine / peer_rate >= factor,
            ratio(peer.ratio("peer", "floor"), "spin"))

known = {("bench_taxcode", "BM_CalcoloCodFis"), ("bench_lookup", "BM_Lookup"),
         ("bench_cycle", "BM_GenerationCycle"), ("bench_bulk", "BM_BulkCsv"),
         ("bench_bulk", "BM_ItalyCsv"), ("bench_bulk", "BM_BulkCsvUnique"),
         ("bench_check", "BM_CheckCodes")}
for exe, ms in bench.items():
    for name, m in ms.items():
        if (exe, name.split("/")[0]) not in known and exe != "bench_press_to_rest":
            row(f"`{exe}` {name}", "no goal", f"{duration(m['real'])} (CPU {duration(m['cpu'])})",
                None)

# --- The table --------------------------------------------------------------------------------
cpu = next((line.split(":", 1)[1].strip() for line in open("/proc/cpuinfo")
            if line.startswith("model name")), "unknown CPU")
spin_seconds = statistics.median(t for t, _, _ in one.results["floor"])
start_seconds = first.seconds("floor")
load_after = os.getloadavg()
print(f"Measured {started_at} on {socket.gethostname()}: {cpu}, {os.cpu_count()} hardware "
      f"threads (nproc {cores}), load {load_before[0]:.1f} at the start and {load_after[0]:.1f} "
      f"at the end; Release build. Benchmark figures are medians of 10 repetitions; whole "
      f"processes are medians of runs in turn with their floor, and the last column the median "
      f"of the runs' times over their floor's: the start floor took {start_seconds * 1e3:.1f} "
      f"ms and the spin floor {spin_seconds:.2f} s here.\n")
print("| Figure | Goal | Measured | Paired against the floor | |")
print("|---|---|---|---|---|")
for r in rows:
    print("| " + " | ".join(r) + " |")
