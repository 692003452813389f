#!/usr/bin/python3
"""Where a bulk run writes and how it ends: FILE complete or untouched, through links, in place
for devices and FIFOs, whose wait for a reader the signals end; outputs that are refused before the first person (of --check too); a closed pipe; signals,
handled or not, with one thread and with eight, with and without unnamed files; the progress line;
directories that are unfit, locked or at the limits.

  bulk_files.py PROGRAM DIRECTORY NO_UNNAMED_FILES NO_THREADS KILL_AT_RENAME [PART]

NO_UNNAMED_FILES: a library for LD_PRELOAD that makes the program see no O_TMPFILE; NO_THREADS,
one that grants it only NO_THREADS_AFTER threads; KILL_AT_RENAME, one that sends the program
SIGKILL as its first rename begins.
PART: "all" (the default) runs everything but the two parts that follow; "another-user", the
FILEs refused to another user, which needs root; "attributes", the FILEs refused for their chattr
attributes, which needs root and a file system that has them. Either part, where it cannot run
here, says why and exits 77, which CTest shows as skipped.
"""
import hashlib
import os
import pty
import resource
import select
import shutil
import signal
import sqlite3
import stat
import subprocess
import sys
import tempfile
import threading
import time

import another_user

PROGRAM, DIRECTORY, NO_UNNAMED_FILES, NO_THREADS, KILL_AT_RENAME = sys.argv[1:6]
PART = sys.argv[6] if len(sys.argv) > 6 else "all"
SKIPPED = 77
FAILED = []
ENDLESS = "1000000000000"


def check(ok, what):
    print(("-- " if ok else "FAIL: ") + what, file=sys.stdout if ok else sys.stderr)
    if not ok:
        FAILED.append(what)


def larvanto(*args):
    return [PROGRAM, "--directory", DIRECTORY, *args]


def run(*args, **kwargs):
    return subprocess.run(larvanto(*args), capture_output=True, timeout=60, **kwargs)


def one_line(data):
    return data.endswith(b"\n") and data.count(b"\n") == 1 and data.startswith(b"larvanto: ")


def leftovers(folder, name):
    """Files beside NAME that a run may have left: its temporary files."""
    return [entry for entry in os.listdir(folder) if entry != name and name in entry]


def folder_state(folder):
    """Every entry of the folder, hidden ones too, with what it holds: a file's bytes, a link's
    target, a folder's own state."""
    state = {}
    for entry in sorted(os.listdir(folder)):
        path = os.path.join(folder, entry)
        info = os.lstat(path)
        if stat.S_ISLNK(info.st_mode):
            state[entry] = ("link", os.readlink(path))
        elif stat.S_ISDIR(info.st_mode):
            state[entry] = ("folder", folder_state(path))
        elif stat.S_ISREG(info.st_mode):
            state[entry] = ("file", info.st_ino, stat.S_IMODE(info.st_mode),
                            hashlib.sha256(open(path, "rb").read()).hexdigest())
        else:
            state[entry] = ("other", stat.S_IFMT(info.st_mode))
    return state


def refused(command, folder, what, reason, **kwargs):
    """Runs a command that must be refused: exit 1, one line that gives the reason, nothing on
    standard output (unless it is given), and the folder as it was, entry for entry and byte for
    byte."""
    before = folder_state(folder)
    streams = {"stderr": subprocess.PIPE}
    if "stdout" not in kwargs:
        streams["stdout"] = subprocess.PIPE
    try:
        result = subprocess.run(command, timeout=60, **streams, **kwargs)
        ok = (result.returncode == 1 and result.stdout in (None, b"") and
              one_line(result.stderr) and reason.encode() in result.stderr)
        shown = result.stderr.decode("utf-8", "replace").strip()
    except subprocess.TimeoutExpired:
        ok, shown = False, "(timed out)"
    check(ok and folder_state(folder) == before, f"{what}: refused ({shown}), the folder as it was")


def expected(*args):
    return run(*args).stdout


def wait_for(condition, limit=15.0):
    end = time.monotonic() + limit
    while time.monotonic() < end:
        if condition():
            return True
        time.sleep(0.01)
    return condition()


def files(work):
    persons = expected("--count", "500", "--seed", "3")
    target = os.path.join(work, "persons.csv")

    old_mask = os.umask(0o022)
    result = run("--count", "500", "--seed", "3", "--output", target)
    os.umask(old_mask)
    check(result.returncode == 0 and result.stdout == b"" and result.stderr == b"",
          "a new FILE: exit 0, nothing on the streams")
    check(open(target, "rb").read() == persons, "a new FILE holds what standard output gets")
    check(stat.S_IMODE(os.stat(target).st_mode) == 0o644, "a new FILE has the mode umask gives")

    os.chmod(target, 0o640)
    before = os.stat(target).st_ino
    result = run("--count", "7", "--seed", "3", "--output", target)
    check(result.returncode == 0 and open(target, "rb").read() == expected("--count", "7",
                                                                             "--seed", "3"),
          "an existing FILE is replaced")
    check(os.stat(target).st_ino != before and stat.S_IMODE(os.stat(target).st_mode) == 0o640,
          "the replaced FILE is a new file with the old one's mode")

    link = os.path.join(work, "link.csv")
    os.symlink("persons.csv", link)
    chain = os.path.join(work, "chain.csv")
    os.symlink("link.csv", chain)
    result = run("--count", "500", "--seed", "3", "--output", chain)
    check(result.returncode == 0 and os.readlink(chain) == "link.csv" and
          os.readlink(link) == "persons.csv" and open(target, "rb").read() == persons,
          "through two symbolic links the file they name is replaced, the links stay")

    dangling = os.path.join(work, "dangling.csv")
    os.symlink("named.csv", dangling)
    result = run("--count", "500", "--seed", "3", "--output", dangling)
    check(result.returncode == 0 and os.path.islink(dangling) and
          open(os.path.join(work, "named.csv"), "rb").read() == persons,
          "a dangling link: the file it names is made")

    fifo = os.path.join(work, "fifo")
    os.mkfifo(fifo)
    got = []
    reader = threading.Thread(target=lambda: got.append(open(fifo, "rb").read()))
    reader.start()
    result = run("--count", "500", "--seed", "3", "--output", fifo)
    reader.join(30)
    check(result.returncode == 0 and got == [persons] and stat.S_ISFIFO(os.stat(fifo).st_mode),
          "a FIFO is written in place and stays a FIFO")

    result = run("--count", "500", "--output", "/dev/null")
    check(result.returncode == 0 and stat.S_ISCHR(os.stat("/dev/null").st_mode),
          "/dev/null is written in place")
    result = run("--count", "3", "--seed", "3", "--output", "/dev/stdout")
    check(result.returncode == 0 and result.stdout == expected("--count", "3", "--seed", "3"),
          "/dev/stdout on a pipe is written in place")
    # Standard output on a file that a shell opened to append: written through that descriptor,
    # after what the file held, and never replaced under the shell.
    log = os.path.join(work, "log.csv")
    for name in ("/dev/stdout", "/dev/fd/1", "/proc/self/fd/1"):
        open(log, "wb").write(b"kept\n")
        before = os.stat(log).st_ino
        with open(log, "ab") as out:
            result = subprocess.run(larvanto("--count", "3", "--seed", "3", "--output", name),
                                    stdout=out, stderr=subprocess.PIPE, timeout=60)
        check(result.returncode == 0 and os.stat(log).st_ino == before and
              open(log, "rb").read() == b"kept\n" + expected("--count", "3", "--seed", "3"),
              f"{name} on a file opened to append is written through it, in place")

    result = run("--count", "500", "--output", "/dev/full")
    check(result.returncode == 1 and result.stdout == b"" and one_line(result.stderr) and
          b"No space left on device" in result.stderr, "/dev/full: exit 1 and one line")

    folder = os.path.join(work, "folder")
    os.mkdir(folder)
    result = run("--count", "5", "--output", folder)
    check(result.returncode == 1 and one_line(result.stderr) and os.listdir(folder) == [],
          "a FILE that is a folder: exit 1, one line")
    result = run("--count", "5", "--output", os.path.join(work, "missing", "x.csv"))
    check(result.returncode == 1 and one_line(result.stderr) and
          not os.path.exists(os.path.join(work, "missing")),
          "a FILE in a folder that does not exist: exit 1, one line")

    # Writes that fail part-way: the file-size limit makes write() fail with EFBIG.
    open(target, "wb").write(b"old\n")
    def limited():
        signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
        resource.setrlimit(resource.RLIMIT_FSIZE, (100_000, 100_000))
    result = subprocess.run(larvanto("--count", "100000", "--output", target),
                            capture_output=True, timeout=60, preexec_fn=limited)
    check(result.returncode == 1 and one_line(result.stderr) and b"too large" in result.stderr and
          open(target, "rb").read() == b"old\n" and leftovers(work, "persons.csv") == [],
          "a write that fails part-way: exit 1, one line, FILE untouched, nothing left beside it")

    result = subprocess.run([PROGRAM, "--directory", os.path.join(work, "none.mdb"), "--count",
                             "5", "--output", target], capture_output=True, timeout=60)
    check(result.returncode == 1 and one_line(result.stderr) and
          open(target, "rb").read() == b"old\n" and leftovers(work, "persons.csv") == [],
          "a directory that cannot be used leaves FILE untouched")


def written(process, folder):
    """The size of the file that the run writes in folder, named or not; 0 before it has one."""
    sizes = [0]
    fds = f"/proc/{process.pid}/fd"
    try:
        for fd in os.listdir(fds):
            if os.readlink(os.path.join(fds, fd)).startswith(folder + "/"):
                sizes.append(os.stat(os.path.join(fds, fd)).st_size)
    except OSError:
        pass
    return max(sizes)


def no_core_file():
    resource.setrlimit(resource.RLIMIT_CORE, (0, 0))


def interrupted(work, signals, what, environment=None):
    """A run ended by a signal while it writes FILE: FILE as it was, and the folder as it was."""
    target = os.path.join(work, "big.csv")
    for number in signals:
        for jobs in ("1", "8"):
            for exists in (False, True):
                if exists:
                    open(target, "wb").write(b"old\n")
                elif os.path.exists(target):
                    os.unlink(target)
                before = folder_state(work)
                process = subprocess.Popen(larvanto("--count", ENDLESS, "--jobs", jobs,
                                                    "--output", target),
                                           stderr=subprocess.PIPE, env=environment,
                                           preexec_fn=no_core_file)
                under_way = wait_for(lambda: written(process, work) > 1_000_000)
                process.send_signal(number)
                error = process.communicate(timeout=15)[1]
                check(under_way and process.returncode == -number and error == b"" and
                      folder_state(work) == before,
                      f"{signal.Signals(number).name} with --jobs {jobs}{what}: FILE "
                      f"{'untouched' if exists else 'never made'}, the folder as it was")


def killed_at_the_last_step(work):
    """SIGKILL between linking the unnamed file under a name and the rename that takes that name
    away: nothing is left beside FILE, which holds the whole run; a new FILE is linked in one step
    that has no such moment."""
    target = os.path.join(work, "persons.csv")
    for mode in (["--count", "500", "--seed", "3"], ["--check", "RSSMRC77C05H501S"]):
        whole = expected(*mode)
        for exists in (False, True):
            if exists:
                open(target, "wb").write(b"old\n")
            elif os.path.exists(target):
                os.unlink(target)
            result = subprocess.run(larvanto(*mode, "--output", target), capture_output=True,
                                    timeout=60, env=preloaded(KILL_AT_RENAME),
                                    preexec_fn=no_core_file)
            settled = wait_for(lambda: leftovers(work, "persons.csv") == [] and
                               os.path.exists(target) and open(target, "rb").read() == whole,
                               limit=5)
            # A new FILE has no rename to be killed at; an existing one is killed in the middle.
            check(settled and result.returncode == (-signal.SIGKILL if exists else 0),
                  f"{mode[0]}, {'an existing' if exists else 'a new'} FILE, SIGKILL as the rename "
                  f"begins: FILE whole, nothing beside it ({os.listdir(work)})")


def no_unnamed_files(work):
    """Where the file system has no unnamed files, the new file has a name until it takes FILE's
    place: the whole run still lands in FILE, and the handled signals remove it (SIGKILL cannot)."""
    environment = preloaded(NO_UNNAMED_FILES)
    target = os.path.join(work, "persons.csv")
    process = subprocess.Popen(larvanto("--count", ENDLESS, "--output", target),
                               stderr=subprocess.PIPE, env=environment)
    named = wait_for(lambda: leftovers(work, "persons.csv") != [])
    process.send_signal(signal.SIGTERM)
    process.communicate(timeout=15)
    check(named, "without unnamed files the new file has a temporary name beside FILE")
    result = subprocess.run(larvanto("--count", "500", "--seed", "3", "--output", target),
                            capture_output=True, timeout=60, env=environment)
    check(result.returncode == 0 and open(target, "rb").read() == expected("--count", "500",
                                                                           "--seed", "3") and
          leftovers(work, "persons.csv") == [],
          "without unnamed files the whole run lands in FILE")
    interrupted(work, (signal.SIGINT, signal.SIGTERM, signal.SIGQUIT, signal.SIGUSR1,
                       signal.SIGALRM), " without unnamed files", environment)


def blocked_in_open(pid):
    """True while the process waits in open() for the reader of a FIFO."""
    try:
        return open(f"/proc/{pid}/wchan").read() in ("wait_for_partner", "fifo_open")
    except OSError:
        return False


def fifo_without_reader(work):
    """A FIFO that nobody reads yet: the run waits for a reader, and the signals that end a run
    still end it while it waits."""
    fifo = os.path.join(work, "fifo")
    os.mkfifo(fifo)
    for mode in (["--count", "5"], ["--check", "RSSMRC77C05H501S"]):
        for number in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
            process = subprocess.Popen(larvanto(*mode, "--output", fifo), stderr=subprocess.PIPE)
            waiting = wait_for(lambda: blocked_in_open(process.pid))
            process.send_signal(number)
            try:
                error = process.communicate(timeout=10)[1]
            except subprocess.TimeoutExpired:
                process.kill()
                error = process.communicate()[1]
            check(waiting and process.returncode == -number and error == b"" and
                  stat.S_ISFIFO(os.stat(fifo).st_mode) and os.listdir(work) == ["fifo"],
                  f"{mode[0]} waiting for the reader of a FIFO ends by "
                  f"{signal.Signals(number).name}, the FIFO stays")


def preloaded(library, **variables):
    """The environment that loads library into the program."""
    # A build with AddressSanitizer wants its runtime first; the library is fine after it.
    asan = os.environ.get("ASAN_OPTIONS", "")
    return dict(os.environ, LD_PRELOAD=library, **variables,
                ASAN_OPTIONS=asan + (":" if asan else "") + "verify_asan_link_order=0")


def new_cgroup(controller, settings):
    """A cgroup of its own under the hierarchy that holds controller (v1, or v2 where the
    controller is enabled below its root), with settings written; its folder, or None where none
    can be made here (not root, or no such hierarchy writable)."""
    for root, files in ((f"/sys/fs/cgroup/{controller}", "cgroup.procs"),
                        ("/sys/fs/cgroup", "cgroup.subtree_control")):
        try:
            if controller not in (open(os.path.join(root, files)).read().split()
                                  if files.endswith("control") else [controller]):
                continue
            if not os.path.exists(os.path.join(root, "cgroup.procs")):
                continue
            folder = os.path.join(root, f"larvanto-test-{os.getpid()}-{controller}")
            os.mkdir(folder)
        except OSError:
            continue
        try:
            for name, value in settings.items():
                open(os.path.join(folder, name), "w").write(value)
        except OSError:
            os.rmdir(folder)
            continue
        return folder
    return None


def joining(folder, then=None):
    """A preexec_fn that moves the new process into the cgroup folder."""
    def join():
        open(os.path.join(folder, "cgroup.procs"), "w").write(str(os.getpid()))
        if then:
            then()
    return join


def address_space(limit):
    def set_limit():
        resource.setrlimit(resource.RLIMIT_AS, (limit, limit))
    return set_limit


def starts_under(preexec):
    """Whether a small run works under the limit at all: a sanitizer's runtime wants terabytes of
    address space before the program's first line."""
    result = subprocess.run(larvanto("--count", "1", "--jobs", "1"), capture_output=True,
                            timeout=60, preexec_fn=preexec)
    return result.returncode == 0


def no_threads(work):
    """Threads the system will not grant, whether a limit or the memory for their stacks: one
    line and exit 1 before the first person, FILE untouched, nothing on standard output."""
    target = os.path.join(work, "persons.csv")
    open(target, "wb").write(b"old\n")
    thread = "cannot start a thread: Resource temporarily unavailable"
    endless = ["--count", ENDLESS]
    runs = [  # what, the options, the environment, the preexec_fn
        ("no thread at all, --jobs 1", endless + ["--jobs", "1"], preloaded(NO_THREADS), None),
        ("no thread at all, --jobs 8", endless + ["--jobs", "8"], preloaded(NO_THREADS), None),
        ("the third thread refused, --jobs 8", endless + ["--jobs", "8"],
         preloaded(NO_THREADS, NO_THREADS_AFTER="2"), None),
        ("the third thread refused, --jobs 8 --population italy --unique",
         ["--count", "1000000", "--jobs", "8", "--population", "italy", "--unique"],
         preloaded(NO_THREADS, NO_THREADS_AFTER="2"), None),
    ]
    small = address_space(400 << 20)
    if starts_under(small):
        runs.append(("ulimit -v of 400 MiB, --jobs 256", endless + ["--jobs", "256"], None,
                     small))
    else:
        print("-- SKIPPED: ulimit -v: the program does not start under 400 MiB of address space "
              "(a sanitizer build)")
    folder = new_cgroup("pids", {"pids.max": "3"})
    if folder:
        runs.append(("a cgroup's pids.max of 3, --jobs 8", endless + ["--jobs", "8"], None,
                     joining(folder)))
    else:
        print("-- SKIPPED: pids.max: no cgroup can be made here (it needs root and a writable "
              "cgroup hierarchy with the pids controller)")
    try:
        for what, options, environment, preexec in runs:
            for output in ([], ["--output", target]):
                refused(larvanto(*options, *output), work,
                        f"{what}, {'FILE' if output else 'standard output'}",
                        thread, env=environment, preexec_fn=small_files(preexec))
    finally:
        if folder:
            os.rmdir(folder)


def meminfo(name):
    for line in open("/proc/meminfo"):
        if line.startswith(name + ":"):
            return int(line.split()[1]) * 1024
    return 0


def unique_beyond_room(work):
    """--unique whose table is more than the process may really have is refused before the first
    person, naming what bounds it: the table's pages are had only as it fills, so a run admitted
    by the machine's memory alone is killed far along."""
    target = os.path.join(work, "persons.csv")
    open(target, "wb").write(b"old\n")
    runs = []  # what, --count, the preexec_fn, the reason
    limited = address_space(1 << 30)
    if starts_under(limited):
        # What is left is 1 GiB less what the process has mapped by then, which moves with the
        # program's size and the threads that read the directory: about 0.85 GiB, written 0.8 or
        # 0.9. The reason is what is held, not that last digit.
        runs.append(("ulimit -v of 1 GiB", "200000000", limited,
                     "GiB of address space its limit (ulimit -v) leaves it"))
    else:
        print("-- SKIPPED: --unique under ulimit -v: the program does not start under 1 GiB of "
              "address space (a sanitizer build)")
    folder = new_cgroup("memory", {"memory.limit_in_bytes": str(600 << 20)}) or \
        new_cgroup("memory", {"memory.max": str(600 << 20)})
    if folder:
        runs.append(("a memory cgroup of 600 MiB", "200000000", joining(folder),
                     "its memory cgroup leaves it"))
    else:
        print("-- SKIPPED: --unique in a memory cgroup: none can be made here (it needs root and "
              "a writable cgroup hierarchy with the memory controller)")
    total, available = os.sysconf("SC_PAGE_SIZE") * os.sysconf("SC_PHYS_PAGES"), \
        meminfo("MemAvailable")
    if total - available > 1 << 30:
        # Halfway between what is free and what the machine has.
        persons = (available + (total - available) // 2) // 10  # 10 bytes a person
        runs.append(("more than the memory available now", str(persons), None, "more than the "))
    else:
        print("-- SKIPPED: --unique beyond the memory available: less than 1 GiB of this machine's "
              "memory is in use")
    try:
        for what, count, preexec, reason in runs:
            for options in ([], ["--population", "italy"]):
                refused(larvanto("--count", count, "--unique", *options, "--output", target),
                        work, f"--unique {' '.join(options)} with {what}", reason,
                        preexec_fn=small_files(preexec))
    finally:
        if folder:
            os.rmdir(folder)


def closed_pipe():
    for jobs in ("1", "8"):
        for fmt in ("csv", "json"):
            process = subprocess.Popen(larvanto("--count", ENDLESS, "--jobs", jobs, "--format",
                                                fmt), stdout=subprocess.PIPE,
                                       stderr=subprocess.PIPE)
            process.stdout.read(1 << 20)
            process.stdout.close()
            try:
                error = process.communicate(timeout=10)[1]
            except subprocess.TimeoutExpired:
                process.kill()
                error = b"(still running)"
            check(process.returncode == -signal.SIGPIPE and error == b"",
                  f"a closed pipe ends --jobs {jobs} --format {fmt} at once and quietly")
    result = subprocess.run(["bash", "-c", f"'{PROGRAM}' --directory '{DIRECTORY}' --count "
                             f"{ENDLESS} | head -n 3; echo \"${{PIPESTATUS[0]}}\""],
                            capture_output=True, timeout=30)
    lines = result.stdout.decode().splitlines()
    check(len(lines) == 4 and lines[3] == "141" and result.stderr == b"",
          "| head -n 3: three lines, the program ends by SIGPIPE, nothing on standard error")


def slowly(process, pause=0.04, chunk=1 << 16):
    """Reads standard output with pauses, so the run lasts a few seconds whatever the machine."""
    while process.stdout.read(chunk):
        time.sleep(pause)


def read_terminal(master, until=None, limit=15.0):
    data = b""
    end = time.monotonic() + limit
    while time.monotonic() < end:
        ready, _, _ = select.select([master], [], [], 0.05)
        if ready:
            try:
                chunk = os.read(master, 1 << 16)
            except OSError:
                break
            if not chunk:
                break
            data += chunk
        if until is not None and until(data):
            break
    return data


def progress():
    # Standard error a terminal, the persons in a pipe read slowly: the line comes, then goes.
    master, slave = pty.openpty()
    process = subprocess.Popen(larvanto("--count", "30000", "--jobs", "1"), stdout=subprocess.PIPE,
                               stderr=slave)
    os.close(slave)
    slowly(process)
    process.wait(timeout=60)
    shown = read_terminal(master, limit=2)
    os.close(master)
    check(process.returncode == 0 and b" of 30000 persons, " in shown and b" left" in shown and
          shown.endswith(b"\r\x1b[K"),
          "a progress line on a terminal for a long run, cleared at the end")

    # Ctrl+C while it shows: cleared too.
    master, slave = pty.openpty()
    process = subprocess.Popen(larvanto("--count", ENDLESS, "--output", "/dev/null"),
                               stderr=slave)
    os.close(slave)
    shown = read_terminal(master, until=lambda data: b" persons, " in data)
    process.send_signal(signal.SIGINT)
    process.wait(timeout=15)
    shown += read_terminal(master, limit=1)
    os.close(master)
    check(b" persons, " in shown and shown.endswith(b"\r\x1b[K"),
          "Ctrl+C clears the progress line")

    # Standard error a pipe: never a line.
    process = subprocess.Popen(larvanto("--count", "30000", "--jobs", "1"), stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE)
    slowly(process)
    error = process.communicate(timeout=60)[1]
    check(process.returncode == 0 and error == b"", "no progress line in a pipe")

    # The persons on the same terminal: no line to tear them.
    master, slave = pty.openpty()
    process = subprocess.Popen(larvanto("--count", ENDLESS), stdout=slave, stderr=slave)
    os.close(slave)
    shown = read_terminal(master, limit=3)
    process.send_signal(signal.SIGTERM)
    process.wait(timeout=15)
    os.close(master)
    check(len(shown) > 100_000 and b" persons, " not in shown,
          "no progress line when the persons go to the same terminal")


def small_files(then=None):
    """Files of at most a megabyte (write fails with EFBIG past it), so that a run which should
    have been refused at once ends soon, with another reason, and fills no disk."""
    def limit():
        signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
        resource.setrlimit(resource.RLIMIT_FSIZE, (1 << 20, 1 << 20))
        if then:
            then()
    return limit


def chattr(flag, path):
    return subprocess.run(["chattr", flag, path], capture_output=True).returncode == 0


ENDLESS_RUN = ["--count", ENDLESS]


def refused_for_another_user():
    """A FILE that the rename at the end could not replace is refused before the first person: an
    endless run that is refused cannot have been refused at its end. As another user, since root
    may replace anyone's file anywhere; the user runs a copy of the program that it can reach."""
    try:
        staged = another_user.Staged(PROGRAM, DIRECTORY)
    except another_user.Unavailable as why:
        print(f"SKIPPED: the sticky folder and the closed folder: {why}")
        return False
    with staged:
        work = staged.work
        at = lambda *names: os.path.join(work, *names)
        for folder, mode in (("sticky", 0o1777), ("closed", 0o755)):
            os.mkdir(at(folder))
            os.chmod(at(folder), mode)
        for name in (at("sticky", "theirs.csv"), at("sticky", "mine.csv"),
                     at("closed", "open.csv")):
            open(name, "wb").write(b"old\n")
            os.chmod(name, 0o666)
        os.chown(at("sticky", "mine.csv"), staged.user.pw_uid, staged.user.pw_gid)
        for what, output, reason in (
                ("someone else's writable FILE in a sticky folder", at("sticky", "theirs.csv"),
                 "it belongs to another user, and its folder has the sticky bit"),
                ("a writable FILE in a folder the user may not write", at("closed", "open.csv"),
                 "cannot create a file beside " + at("closed", "open.csv") +
                 ": Permission denied")):
            refused(staged.command(*ENDLESS_RUN, "--output", output), work, what, reason,
                    **staged.options(preexec_fn=small_files()))
        persons = expected("--count", "5", "--seed", "3")
        result = staged.run("--count", "5", "--seed", "3", "--output", at("sticky", "mine.csv"),
                            capture_output=True, timeout=60)
        check(result.returncode == 0 and open(at("sticky", "mine.csv"), "rb").read() == persons,
              "the user's own FILE in a sticky folder is replaced")
        result = run("--count", "5", "--seed", "3", "--output", at("sticky", "mine.csv"))
        check(result.returncode == 0 and open(at("sticky", "mine.csv"), "rb").read() == persons,
              "root replaces another user's FILE in a sticky folder")
    return True


def refused_for_attributes(work):
    """Files and folders whose attributes forbid the replacement are refused before the first
    person, as above."""
    at = lambda *names: os.path.join(work, *names)
    os.mkdir(at("attributes"))
    target = at("attributes", "persons.csv")
    open(target, "wb").write(b"old\n")
    ran = True
    for what, flag, path, output, reason in (
            ("an immutable FILE", "+i", target, target, "it is immutable"),
            ("an append-only FILE", "+a", target, target, "it is append-only"),
            ("a new FILE in an append-only folder", "+a", at("attributes"),
             at("attributes", "new.csv"), "its folder is append-only")):
        if not chattr(flag, path):
            print(f"SKIPPED: {what}: chattr {flag} is refused here (it needs root and a file "
                  "system with these attributes)")
            ran = False
            continue
        try:
            refused(larvanto(*ENDLESS_RUN, "--output", output), work, what, reason,
                    preexec_fn=small_files())
        finally:
            chattr("-" + flag[1:], path)
    return ran


def mounted_over(work):
    """A FILE with a file bind-mounted over it cannot be replaced (rename gives EBUSY): refused
    before the first person, in either mode, FILE and what is mounted on it untouched."""
    folder = os.path.join(work, "mounted")
    os.mkdir(folder)
    target, source = os.path.join(folder, "persons.csv"), os.path.join(work, "source.csv")
    open(target, "wb").write(b"old\n")
    open(source, "wb").write(b"mounted\n")
    if subprocess.run(["mount", "--bind", source, target], capture_output=True).returncode != 0:
        print("-- SKIPPED: a bind-mounted FILE: mount --bind is refused here (it needs root)")
        return
    try:
        codes = os.path.join(work, "codes.txt")
        open(codes, "wb").write(b"RSSMRC77C05H501S\n" * 200_000)
        for mode, stdin in ((["--count", ENDLESS], None), (["--check"], codes)):
            with open(stdin or os.devnull, "rb") as given:
                refused(larvanto(*mode, "--output", target), folder,
                        f"{mode[0]}: a FILE that a file is bind-mounted over",
                        f"cannot replace {target}: something is mounted on it",
                        preexec_fn=small_files(), stdin=given)
        check(open(source, "rb").read() == b"mounted\n", "what is mounted on FILE is untouched")
    finally:
        subprocess.run(["umount", target])


def output_is_read(work):
    """An output that is a file the run reads is refused before anything is written."""
    folder = os.path.join(work, "reads")
    os.mkdir(folder)
    at = lambda name: os.path.join(folder, name)
    shutil.copyfile(DIRECTORY, at("c1.mdb"))
    os.symlink("c1.mdb", at("link.mdb"))
    os.link(at("c1.mdb"), at("hard.mdb"))
    # A program of its own, with the directory it takes by default beside it.
    shutil.copy2(PROGRAM, at("larvanto"))
    shutil.copyfile(DIRECTORY, at("Comuni.mdb"))
    # A directory in WAL mode, whose -wal and -shm the run reads while a writer keeps them.
    shutil.copyfile(DIRECTORY, at("wal.mdb"))
    writer = subprocess.Popen(
        ["/usr/bin/python3", "-c", "import sqlite3, sys\n"
         "db = sqlite3.connect(sys.argv[1], isolation_level=None)\n"
         "db.execute('PRAGMA journal_mode = WAL')\ndb.execute('PRAGMA wal_autocheckpoint = 0')\n"
         "db.execute('UPDATE Comuni SET COMU_PROV = COMU_PROV')\nprint('ready', flush=True)\n"
         "sys.stdin.readline()\n", at("wal.mdb")],
        stdin=subprocess.PIPE, stdout=subprocess.PIPE)
    check(writer.stdout.readline() == b"ready\n" and os.path.exists(at("wal.mdb-wal")),
          "a writer keeps a directory in WAL mode")

    directory = "the directory file this run reads"
    # A directory whose -journal, -wal and -shm do not exist yet: a FILE of such a name would be
    # taken by SQLite for a journal at the next run, of either mode.
    shutil.copyfile(DIRECTORY, at("plain.mdb"))
    cases = [  # what, arguments, the reason
        ("FILE is the directory", ["--directory", "c1.mdb", "--output", "c1.mdb"], directory),
        ("FILE is a symbolic link to the directory",
         ["--directory", "c1.mdb", "--output", "link.mdb"], directory),
        ("FILE is a hard link to the directory",
         ["--directory", "c1.mdb", "--output", "hard.mdb"], directory),
        ("the directory is a symbolic link to FILE",
         ["--directory", "link.mdb", "--output", at("c1.mdb")], directory),
        ("FILE is the directory beside the program", ["--output", at("Comuni.mdb")], directory),
        ("FILE is the program", ["--directory", "c1.mdb", "--output", at("larvanto")],
         "this program"),
        ("FILE is the -wal of the directory", ["--directory", "wal.mdb", "--output",
                                               "wal.mdb-wal"],
         "the -wal file of the directory"),
        ("FILE is the -shm of the directory", ["--directory", "wal.mdb", "--output",
                                               "wal.mdb-shm"],
         "the -shm file of the directory"),
    ]
    for suffix in ("-journal", "-wal", "-shm"):
        cases += [
            (f"FILE is the {suffix} of the directory, not there yet",
             ["--directory", "plain.mdb", "--output", "plain.mdb" + suffix],
             f"the {suffix} file of the directory"),
            (f"FILE is the {suffix} of the directory through a link, not there yet",
             ["--directory", "link.mdb", "--output", at("c1.mdb" + suffix)],
             f"the {suffix} file of the directory"),
        ]
    os.symlink("plain.mdb-journal", at("to-journal"))
    cases.append(("FILE is a dangling link to the -journal of the directory",
                  ["--directory", "plain.mdb", "--output", "to-journal"],
                  "the -journal file of the directory"))
    modes = (("--count", [at("larvanto"), "--count", "5"]),
             ("--check", [at("larvanto"), "--check", "RSSMRC77C05H501S"]))
    for mode, program in modes:
        for what, arguments, reason in cases:
            refused(program + arguments, folder, f"{mode}: {what}", "it is " + reason, cwd=folder)
        for what, output in (("standard output", []), ("/dev/stdout", ["--output", "/dev/stdout"])):
            with open(at("c1.mdb"), "ab") as appended:
                refused(program + ["--directory", "c1.mdb"] + output, folder,
                        f"{mode}: {what} appends to the directory", "it is " + directory,
                        cwd=folder, stdout=appended)
    # The checker reads standard input: an output that is that file would feed on itself.
    codes = b"RSSMRC77C05H501S\n"
    open(at("codes.txt"), "wb").write(codes)
    os.link(at("codes.txt"), at("codes-hard.txt"))
    checker = [at("larvanto"), "--check", "--directory", "c1.mdb"]
    for what, output, reason in (
            ("--output is the file standard input reads", ["--output", "codes.txt"], "codes.txt"),
            ("--output is a hard link to it", ["--output", "codes-hard.txt"], "codes-hard.txt"),
            ("--output /dev/stdin", ["--output", "/dev/stdin"], "/dev/stdin")):
        with open(at("codes.txt"), "rb") as given:
            refused(checker + output, folder, f"--check: {what}",
                    f"cannot write {reason}: it is the file standard input reads", cwd=folder,
                    stdin=given)
    with open(at("codes.txt"), "rb") as given, open(at("codes.txt"), "ab") as appended:
        refused(checker, folder, "--check: standard output appends to the file standard input "
                "reads", "cannot write standard output: it is the file standard input reads",
                cwd=folder, stdin=given, stdout=appended)
    with open(at("codes.txt"), "rb") as given:
        result = subprocess.run(checker + ["--output", "codes.txt", "RSSMRC77C05H501S"],
                                stdin=given, capture_output=True, cwd=folder, timeout=60)
    check(result.returncode == 0 and open(at("codes.txt"), "rb").read().count(b"\n") == 2,
          "--check with codes on the command line does not read standard input: FILE is written")
    writer.communicate(b"\n", timeout=60)


def unfit_directories(work):
    table = ["CREATE TABLE Comuni (COMU_DESCR TEXT, COMU_PROV TEXT, COMU_COD TEXT)",
             "CREATE INDEX COMUNI2L ON Comuni(COMU_DESCR COLLATE NOCASE)"]
    cases = [  # what, statements, the reason given
        ("a view that never ends",
         ["CREATE VIEW Comuni AS WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) "
          "SELECT 'Roma' AS COMU_DESCR, 'RM' AS COMU_PROV, 'H501' AS COMU_COD FROM n"],
         "Comuni is a view, not a table"),
        ("text that is not UTF-8",
         table + ["INSERT INTO Comuni VALUES (CAST(X'526FFF6D61' AS TEXT), 'RM', 'H501')"],
         "row 1 of table Comuni: COMU_DESCR is not UTF-8 text"),
        ("a million rows",
         table + ["INSERT INTO Comuni WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
                  "FROM n WHERE i < 1000000) SELECT 'Roma' || i, 'RM', 'H501' FROM n"],
         "table Comuni holds more than 100000 rows"),
        ("a cadastral code of three spaces",
         table + ["INSERT INTO Comuni VALUES ('Roma', 'RM', 'H501'), ('Rho', 'MI', '   ')"],
         'row 2 of table Comuni: the cadastral code "   " is not a letter and three digits'),
    ]
    for name, statements, reason in cases:
        folder = os.path.join(work, name.replace(" ", "_"))
        os.mkdir(folder)
        path = os.path.join(folder, "directory.mdb")
        db = sqlite3.connect(path)
        for statement in statements:
            db.execute(statement)
        db.commit()
        db.close()
        target = os.path.join(folder, "persons.csv")
        open(target, "wb").write(b"old\n")
        refused([PROGRAM, "--directory", path, "--count", "5", "--output", target], folder, name,
                reason)

    folder = os.path.join(work.encode(), b"caf\xe9")
    os.mkdir(folder)
    result = subprocess.run([PROGRAM.encode(), b"--directory", os.path.join(folder, b"none.mdb"),
                             b"--count", b"5"], capture_output=True, timeout=10)
    try:
        text = result.stderr.decode("utf-8")
    except UnicodeDecodeError:
        text = ""
    check(result.returncode == 1 and one_line(result.stderr) and "caf\\xe9" in text,
          "a path that is not UTF-8 is named in UTF-8")


def sleeping(pid):
    """True while the process sleeps on a timer, as SQLite does between tries of a lock."""
    try:
        wchan = open(f"/proc/{pid}/wchan").read()
        call = open(f"/proc/{pid}/syscall").read().split()[0]
    except OSError:
        return False
    return "nanosleep" in wchan or (os.uname().machine == "x86_64" and call in ("35", "230"))


def locked_directory(work):
    """A directory that a writer has locked is waited for a short while, then refused."""
    path = os.path.join(work, "locked.mdb")
    shutil.copyfile(DIRECTORY, path)
    target = os.path.join(work, "persons.csv")
    open(target, "wb").write(b"old\n")
    command = [PROGRAM, "--directory", path, "--count", "5", "--seed", "3", "--output", target]
    persons = subprocess.run(command[:-2], capture_output=True, timeout=60).stdout

    # Another process holds the lock (the test's own reads of the file would drop a lock of its
    # own): it locks, says so, and lets go at a line on its standard input.
    def locker():
        process = subprocess.Popen(
            ["/usr/bin/python3", "-c", "import sqlite3, sys\n"
             "db = sqlite3.connect(sys.argv[1], isolation_level=None)\n"
             "db.execute('BEGIN EXCLUSIVE')\nprint('locked', flush=True)\n"
             "sys.stdin.readline()\ndb.execute('ROLLBACK')\n", path],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        check(process.stdout.readline() == b"locked\n", "another process locks the directory")
        return process

    def let_go(process):
        process.communicate(b"\n", timeout=60)

    writer = locker()
    refused(command, work, "a directory locked for longer than the run waits",
            "database is locked")
    let_go(writer)

    # Let go while the run waits for the lock: it goes on as if it had never been locked.
    writer = locker()
    process = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    waited = wait_for(lambda: sleeping(process.pid) or process.poll() is not None)
    waited = waited and process.poll() is None
    let_go(writer)
    out, error = process.communicate(timeout=60)
    check(waited and process.returncode == 0 and out == b"" and error == b"" and
          open(target, "rb").read() == persons,
          "a lock let go while the run waits for it: the run writes FILE")


def busy_core(work):
    """The directory check counts SQLite's work, never the clock: a directory at the documented
    limits (100,000 rows, fields of 256 bytes) is taken on a core that busy loops share."""
    path = os.path.join(work, "largest.mdb")
    db = sqlite3.connect(path)
    db.execute("CREATE TABLE Comuni (COMU_DESCR TEXT, COMU_PROV TEXT, COMU_COD TEXT)")
    db.execute("CREATE INDEX COMUNI2L ON Comuni(COMU_DESCR COLLATE NOCASE)")
    db.execute("INSERT INTO Comuni WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
               "WHERE i < 100000) SELECT printf('Roma%08d%.*c', i, 244, 'a'), "
               "printf('%.*c', 256, 'R'), printf('H%03d%.*c', i % 1000, 252, ' ') FROM n")
    db.commit()
    db.close()
    command = [PROGRAM, "--directory", path, "--count", "5", "--seed", "1", "--jobs", "1"]
    calm = subprocess.run(command, capture_output=True, timeout=300)
    check(calm.returncode == 0 and calm.stdout.count(b"\r\n") == 6,
          "the largest directory within the limits is taken")

    core = min(os.sched_getaffinity(0))
    on_core = lambda: os.sched_setaffinity(0, {core})
    hogs = [subprocess.Popen(["/usr/bin/python3", "-c", "while True: pass"], preexec_fn=on_core)
            for _ in range(4)]
    try:
        busy = subprocess.run(command, capture_output=True, timeout=300, preexec_fn=on_core)
    finally:
        for hog in hogs:
            hog.kill()
            hog.wait()
    check(busy.returncode == 0 and busy.stderr == calm.stderr and busy.stdout == calm.stdout,
          "the largest directory within the limits is taken on a core that four busy loops share")


def everything_unprivileged():
    with tempfile.TemporaryDirectory() as work:
        files(work)
    with tempfile.TemporaryDirectory() as work:
        # Handled or not, even SIGKILL: the new file has no name until the end.
        interrupted(work, (signal.SIGINT, signal.SIGTERM, signal.SIGKILL, signal.SIGQUIT,
                           signal.SIGUSR1, signal.SIGALRM), "")
    with tempfile.TemporaryDirectory() as work:
        killed_at_the_last_step(work)
    with tempfile.TemporaryDirectory() as work:
        no_unnamed_files(work)
    with tempfile.TemporaryDirectory() as work:
        fifo_without_reader(work)
    with tempfile.TemporaryDirectory() as work:
        no_threads(work)
    with tempfile.TemporaryDirectory() as work:
        unique_beyond_room(work)
    closed_pipe()
    progress()
    with tempfile.TemporaryDirectory() as work:
        output_is_read(work)
    with tempfile.TemporaryDirectory() as work:
        mounted_over(work)
    with tempfile.TemporaryDirectory() as work:
        unfit_directories(work)
    with tempfile.TemporaryDirectory() as work:
        locked_directory(work)
    with tempfile.TemporaryDirectory() as work:
        busy_core(work)
    return True


def attributes():
    with tempfile.TemporaryDirectory() as work:
        return refused_for_attributes(work)


def main():
    parts = {"all": everything_unprivileged, "another-user": refused_for_another_user,
             "attributes": attributes}
    if PART not in parts:
        print(f"unknown part {PART}: one of {', '.join(parts)}", file=sys.stderr)
        return 2
    ran = parts[PART]()
    if FAILED:
        return 1
    return 0 if ran else SKIPPED


if __name__ == "__main__":
    sys.exit(main())
