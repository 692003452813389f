#!/usr/bin/env python3
"""The library's speed against its peers, in one run on one core, as ratios (not a test: CTest
never runs it).

  PYTHONPATH=build/testing/python /usr/bin/python3 tests/python/bench_library.py build/testing

1. larvanto.persons() against Faker it_IT's profile() (Debian's python3-fake-factory): persons a
   second each, and the ratio (goal: 100x at least).
2. larvanto.persons() into records, in this process: persons a second (goal: 1,000,000 at least).
3. The SQLite function filling 1,000,000 rows of an in-memory table against the command line's
   1,000,000 rows into sqlite3 through .import (goal: at most 3x its time).
"""
import os
import pathlib
import subprocess
import sys
import tempfile
import time

import larvanto


def best(runs, work):
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        work()
        times.append(time.perf_counter() - start)
    return min(times)


def one_core():
    # The figures are of one core: the process and its children are held to the first it may use.
    os.sched_setaffinity(0, {min(os.sched_getaffinity(0))})


def main():
    build = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "build/testing").resolve()
    one_core()
    from faker import Faker
    fake = Faker("it_IT")
    fake.seed_instance(1)
    profiles = 2000
    faker_time = best(3, lambda: [fake.profile() for _ in range(profiles)])
    faker_rate = profiles / faker_time
    count = 1_000_000
    for population in ("window", "italy"):
        larvanto_time = best(3, lambda: sum(1 for _ in larvanto.persons(
            count, seed=1, population=population)))
        rate = count / larvanto_time
        print(f"persons() {population}: {rate:,.0f} persons a second into records; "
              f"Faker it_IT profile(): {faker_rate:,.0f} a second; {rate / faker_rate:,.0f}x")

    with tempfile.TemporaryDirectory() as folder:
        csv = pathlib.Path(folder) / "persons.csv"
        program = build / "larvanto"
        extension = build / "larvanto_sqlite"

        def command_line():
            with open(csv, "wb") as out:
                subprocess.run([program, "--count", str(count), "--seed", "42", "--jobs", "1"],
                               stdout=out, check=True)
            subprocess.run(["sqlite3", ":memory:", f".import --csv {csv} t"], check=True)

        def function():
            subprocess.run(["sqlite3", ":memory:", f".load {extension}",
                            "CREATE TABLE t AS SELECT * FROM larvanto_persons(1, 0) WHERE 0",
                            f"INSERT INTO t SELECT * FROM larvanto_persons({count}, 42)"],
                           check=True)

        peer = best(3, command_line)
        ours = best(3, function)
        print(f"SQLite: larvanto_persons {ours:.2f} s for {count:,} rows in memory; the command "
              f"line and .import {peer:.2f} s; {ours / peer:.2f}x its time")


if __name__ == "__main__":
    main()
