#!/usr/bin/python3
"""kill -9 at random moments of runs that replace an existing FILE: afterwards FILE is either as
it was or holds the whole run, and nothing is left beside it. The moments are spread over the
whole of a run, its last steps included.

  kill_trial.py PROGRAM DIRECTORY [KILLS]
"""
import os
import random
import resource
import subprocess
import sys
import tempfile
import time

PROGRAM, DIRECTORY = sys.argv[1:3]
KILLS = int(sys.argv[3]) if len(sys.argv) > 3 else 3000


def no_core_file():
    resource.setrlimit(resource.RLIMIT_CORE, (0, 0))


def settled(work, limit=1.0):
    """The names beside FILE once none has come or gone for a while (at most limit seconds)."""
    end = time.monotonic() + limit
    beside = None
    while True:
        now = [name for name in os.listdir(work) if name != "persons.csv"]
        if (now == beside and not now) or time.monotonic() > end:
            return now
        beside = now
        time.sleep(0.005)


def main():
    command = [PROGRAM, "--directory", DIRECTORY, "--count", "2000", "--seed", "5", "--jobs", "2"]
    whole = subprocess.run(command, capture_output=True, check=True).stdout
    old = b"old\n"
    with tempfile.TemporaryDirectory() as work:
        target = os.path.join(work, "persons.csv")
        # How long a whole run takes here, so that the kills fall anywhere in one.
        start = time.monotonic()
        for _ in range(20):
            subprocess.run(command + ["--output", target], check=True)
        span = (time.monotonic() - start) / 20 * 1.2
        counts = {"untouched": 0, "whole": 0, "torn": 0, "left beside": 0}
        rng = random.Random(28)
        for _ in range(KILLS):
            open(target, "wb").write(old)
            process = subprocess.Popen(command + ["--output", target], stdout=subprocess.DEVNULL,
                                       stderr=subprocess.DEVNULL, preexec_fn=no_core_file)
            time.sleep(rng.uniform(0, span))
            process.kill()
            process.wait()
            # What the user finds once the kill is done with: a step that the kill cannot stop
            # may still be under way for a moment after the program is gone.
            beside = settled(work)
            content = open(target, "rb").read()
            counts["untouched" if content == old else "whole" if content == whole else "torn"] += 1
            if beside:
                counts["left beside"] += 1
                for name in beside:
                    os.unlink(os.path.join(work, name))
    print(f"{KILLS} kills over runs of {span * 1000:.1f} ms: " +
          ", ".join(f"{what} {count}" for what, count in counts.items()))
    return 1 if counts["torn"] or counts["left beside"] else 0


if __name__ == "__main__":
    sys.exit(main())
