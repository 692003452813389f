"""Running the program as another user, wherever the clone lives.

The build tree may sit in a folder only its owner can enter (what mktemp -d makes, or root's home),
where another user can run nothing. What such a user runs is therefore copied into a fresh folder
of mode 0755 under /tmp: the program, the window module beside it, the directory, and any file the
sanitizers' options name. When the user cannot run even that copy, the caller is told why and
skips; it never fails because of where the clone is.
"""
import os
import pwd
import shutil
import subprocess
import tempfile

# Where a build with sanitizers looks for files that its options name, such as suppressions.
SANITIZER_OPTIONS = ("ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS")
WINDOW_MODULE = "larvanto-window.so"


class Unavailable(Exception):
    """Why the program cannot be run as another user here."""


def drop_to(user):
    """A preexec_fn that turns the child into the user, groups and all."""
    def drop():
        os.setgroups([])
        os.setgid(user.pw_gid)
        os.setuid(user.pw_uid)
    return drop


def copied_options(environment, folder):
    """The sanitizers' options with each named file copied into folder and named there."""
    changed = {}
    for name in SANITIZER_OPTIONS:
        if name not in environment:
            continue
        options = []
        for option in environment[name].split(":"):
            key, _, value = option.partition("=")
            if value and os.path.isfile(value):
                copy = os.path.join(folder, f"{name.lower()}-{key}-{os.path.basename(value)}")
                shutil.copyfile(value, copy)
                os.chmod(copy, 0o644)
                option = f"{key}={copy}"
            options.append(option)
        changed[name] = ":".join(options)
    return changed


class Staged:
    """The program and its directory copied for another user, in a fresh folder of mode 0755
    under /tmp with a subfolder for what the runs write; removed by close()."""

    def __init__(self, program, directory, user_name="nobody"):
        if os.geteuid() != 0:
            raise Unavailable("running the program as another user needs root")
        try:
            self.user = pwd.getpwnam(user_name)
        except KeyError:
            raise Unavailable(f"there is no user {user_name}") from None
        self.root = tempfile.mkdtemp(prefix="larvanto-as-another-user.", dir="/tmp")
        try:
            self._stage(program, directory)
        except BaseException:
            self.close()
            raise

    def _stage(self, program, directory):
        os.chmod(self.root, 0o755)
        bin_folder = os.path.join(self.root, "bin")
        os.mkdir(bin_folder, 0o755)
        self.program = os.path.join(bin_folder, "larvanto")
        shutil.copyfile(program, self.program)
        os.chmod(self.program, 0o755)
        module = os.path.join(os.path.dirname(program), WINDOW_MODULE)
        if os.path.exists(module):
            shutil.copyfile(module, os.path.join(bin_folder, WINDOW_MODULE))
            os.chmod(os.path.join(bin_folder, WINDOW_MODULE), 0o644)
        self.directory = os.path.join(bin_folder, "Comuni.mdb")
        shutil.copyfile(directory, self.directory)
        os.chmod(self.directory, 0o644)
        self.environment = dict(os.environ, **copied_options(os.environ, bin_folder))
        self.work = os.path.join(self.root, "work")
        os.mkdir(self.work, 0o755)
        os.chmod(self.work, 0o755)
        # The copy may still be out of reach: /tmp mounted noexec, or a user without the right to
        # enter it. Then say so, rather than fail on what the clone cannot help.
        try:
            probe = subprocess.run([self.program, "--version"], capture_output=True, timeout=60,
                                   cwd=self.work, env=self.environment,
                                   preexec_fn=drop_to(self.user))
        except OSError as error:
            raise Unavailable(f"the user {self.user.pw_name} cannot run the copy in "
                              f"{self.root}: {error.strerror}") from None
        if probe.returncode != 0:
            raise Unavailable(f"the copy in {self.root}, run as {self.user.pw_name}, ends with "
                              f"status {probe.returncode}: "
                              f"{probe.stderr.decode('utf-8', 'replace').strip()}")

    def run(self, *args, **kwargs):
        """Runs the copied program with its copied directory as the user; kwargs as for
        subprocess.run, a preexec_fn of its own running after the drop."""
        return subprocess.run(self.command(*args), **self.options(**kwargs))

    def command(self, *args):
        return [self.program, "--directory", self.directory, *args]

    def options(self, preexec_fn=None, **kwargs):
        drop = drop_to(self.user)

        def as_user():
            drop()
            if preexec_fn:
                preexec_fn()
        kwargs.setdefault("cwd", self.work)
        kwargs.setdefault("env", self.environment)
        return dict(kwargs, preexec_fn=as_user)

    def close(self):
        shutil.rmtree(self.root, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *_):
        self.close()
