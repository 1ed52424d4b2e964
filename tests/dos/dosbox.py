"""DOSBox for the DOS tests: a folder of DOS files mounted as drive C and a
batch file run in it, either headless or in a window under Xvfb that keys are
typed into with xdotool."""

import fcntl
import os
import select
import shutil
import subprocess
import tempfile
import time
import unittest

BUILD = os.environ.get("ABCEVAL_DOS_BUILD", "")
TESTS = os.environ.get("ABCEVAL_TESTS_DIR", os.path.join(os.path.dirname(__file__), ".."))

# The programs the tests run, by their DOS names.
PROGRAMS = {
    "ABCEVAL.COM": "abceval.com",
    "CORECHK.COM": "tests/dos/corechk.com",
    "SCREEN.COM": "tests/dos/screen.com",
    "RORUN.COM": "tests/dos/rorun.com",
}

# No sound, no scaling (one text cell is 9 by 16 pixels of the window), and
# the emulated processor as fast as the host allows.
CONFIG = """\
[sdl]
fullscreen=false
output=surface
[render]
scaler=none
aspect=false
frameskip=0
[cpu]
cycles=max
[mixer]
nosound=true
[speaker]
pcspeaker=false
[midi]
mpu401=none
mididevice=none
[dos]
keyboardlayout=none
"""

PROMPT = "enter the values for a,b,c:"
# The X displays these tests take from, where X keeps its own locks and
# sockets (/tmp, whatever TMPDIR says).
FIRST_DISPLAY = 100
DISPLAYS = 400
VERSION = os.environ.get("ABCEVAL_VERSION", "")


def crlf(text):
    return text.replace("\n", "\r\n")


def status_lines(tag, command):
    """Batch lines that run `command` and write its ERRORLEVEL to ST<tag>.TXT
    (0 to 3; 4+ for 4 to 63; 64; 65+): IF ERRORLEVEL n holds for any level of n or more.
    DOS names are upper case, and DOSBox makes the files so."""
    tag = str(tag).upper()
    lines = [command]
    for level in (65, 64, 4, 3, 2, 1):
        lines.append(f"if errorlevel {level} goto s{level}_{tag}")
    lines += [f"echo 0> ST{tag}.TXT", f"goto n_{tag}"]
    for level in (1, 2, 3, 4, 64, 65):
        name = {4: "4+", 65: "65+"}.get(level, str(level))
        lines += [f":s{level}_{tag}", f"echo {name}> ST{tag}.TXT", f"goto n_{tag}"]
    lines.append(f":n_{tag}")
    return lines


class Folder:
    """A fresh folder holding the programs, to be drive C."""

    def __init__(self):
        if not BUILD:
            raise unittest.SkipTest("ABCEVAL_DOS_BUILD names no DOS build")
        self.path = tempfile.mkdtemp(prefix="abceval-dos-")
        for dos_name, built in PROGRAMS.items():
            shutil.copy(os.path.join(BUILD, built), os.path.join(self.path, dos_name))
        self.write("DOSBOX.CNF", CONFIG.encode())

    def write(self, name, data):
        with open(os.path.join(self.path, name), "wb") as f:
            f.write(data)

    def read(self, name):
        with open(os.path.join(self.path, name), "rb") as f:
            return f.read()

    def exists(self, name):
        return os.path.exists(os.path.join(self.path, name))

    def size(self, name):
        return os.path.getsize(os.path.join(self.path, name))

    def status(self, tag):
        """The ERRORLEVEL that status_lines(tag, ...) wrote down."""
        return self.read(f"ST{str(tag).upper()}.TXT").decode().strip()

    def remove(self):
        shutil.rmtree(self.path, ignore_errors=True)

    def command(self, batch_lines):
        """DOSBox's command line for running the batch and then leaving. A
        batch started from -c never returns to the next -c, so it ends with
        exit itself."""
        self.write("RUN.BAT", crlf("\n".join(["@echo off"] + batch_lines + ["exit", ""])).encode())
        return ["dosbox", "-conf", os.path.join(self.path, "DOSBOX.CNF"), "-c", f"mount c {self.path}",
                "-c", "c:", "-c", "RUN.BAT"]


def run_headless(folder, batch_lines, timeout=300):
    """Runs the batch with no window; returns DOSBox's log. A run that does
    not end in time fails the test: nothing in it may wait for a key."""
    env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy")
    try:
        done = subprocess.run(folder.command(batch_lines), env=env, stdout=subprocess.PIPE,
                              stderr=subprocess.STDOUT, timeout=timeout)
    except subprocess.TimeoutExpired:
        raise AssertionError(f"DOSBox did not end within {timeout} s: something waited for input")
    return done.stdout.decode(errors="replace")


class Display:
    """An X server of its own (Xvfb) for DOSBox's window."""

    def __init__(self):
        for tool in ("Xvfb", "xdotool", "dosbox"):
            if shutil.which(tool) is None:
                if os.environ.get("CI"):
                    raise AssertionError(f"missing: {tool}")
                raise unittest.SkipTest(f"no {tool}")
        # A display number of its own, taken with a lock that every run of
        # these tests on the machine takes (flock, released however the
        # process ends), where no X server's lock or socket is: neither
        # Xvfb's -displayfd nor its own lock file keeps servers started at
        # once apart (six started together with -displayfd all said :0, and
        # no client reached any; given one number at once, five said they
        # had it). The server listens on its socket file alone,
        # not on Linux's abstract socket of that number: that name is one for
        # the whole machine, and a server of another root (a chroot's, whose
        # /tmp and its locks are its own) could take the same number there.
        for number in range(FIRST_DISPLAY, FIRST_DISPLAY + DISPLAYS):
            lock = open(f"/tmp/.abceval-dos-X{number}.lock", "w")
            try:
                fcntl.flock(lock, fcntl.LOCK_EX | fcntl.LOCK_NB)
            except BlockingIOError:
                lock.close()
                continue
            if os.path.exists(f"/tmp/.X{number}-lock") or os.path.exists(f"/tmp/.X11-unix/X{number}"):
                lock.close()
                continue
            self.server = self.start(number)
            if self.server:
                self.lock = lock
                self.number = number
                break
            lock.close()
        else:
            raise AssertionError(f"no display free from :{FIRST_DISPLAY} to :{FIRST_DISPLAY + DISPLAYS - 1}")
        self.env = dict(os.environ, DISPLAY=f":{self.number}", SDL_AUDIODRIVER="dummy")
        self.env.pop("SDL_VIDEODRIVER", None)

    @staticmethod
    def start(number):
        """Xvfb on display :number, once it is ready; None if it ended first
        (another server of the machine had the number)."""
        ready, told = os.pipe()
        server = subprocess.Popen(["Xvfb", f":{number}", "-displayfd", str(told), "-screen", "0", "1024x768x24",
                                   "-nolisten", "tcp", "-nolisten", "local"], pass_fds=(told,),
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(told)
        # A server that ends closes the pipe: its end is read as no bytes.
        said_number = b""
        deadline = time.monotonic() + 10
        with os.fdopen(ready, "rb") as said:
            while not said_number.endswith(b"\n"):
                if time.monotonic() > deadline:
                    server.kill()
                    server.wait()
                    raise AssertionError("Xvfb did not start")
                if select.select([said], [], [], 0.1)[0]:
                    chunk = said.read1(16)
                    if not chunk:
                        server.wait()
                        return None
                    said_number += chunk
        return server

    def xdotool(self, *args):
        return subprocess.run(["xdotool", *args], env=self.env, check=True, stdout=subprocess.PIPE,
                              timeout=30).stdout.decode()

    def close(self):
        self.server.terminate()
        self.server.wait(timeout=10)
        self.lock.close()


class WindowNeverShowed(Exception):
    """DOSBox ended before its window showed."""


class WindowLate(Exception):
    """DOSBox runs, and its window has not shown in time."""


class Window:
    """One DOSBox session in a window of the display, running a batch."""

    def __init__(self, display, folder, batch_lines, starts=4):
        self.display = display
        self.folder = folder
        # A DOSBox that ends before its window shows and before its batch
        # began (seen on a loaded machine, with status 0) is started again.
        for start in range(starts):
            log = os.path.join(folder.path, "DOSBOX.LOG")
            with open(log, "wb") as said:
                self.process = subprocess.Popen(folder.command(batch_lines), env=display.env, stdout=said,
                                                stderr=subprocess.STDOUT)
            try:
                self.window = self.find_window()
                display.xdotool("windowfocus", "--sync", self.window)
                return
            except WindowNeverShowed:
                if display.server.poll() is not None:
                    raise AssertionError(f"Xvfb :{display.number} ended (status {display.server.returncode}) "
                                         "while DOSBox started") from None
                if start == starts - 1 or folder.exists("READY.TXT"):
                    with open(log, "rb") as f:
                        raise AssertionError(f"DOSBox ended (status {self.process.returncode}) before its window "
                                             f"showed, {start + 1} times; it said: {f.read()[-2000:]!r}") from None
                # Seen on two loaded cores: "Couldn't open X11 display" from
                # a server that runs and took the cases before and after.
                # A pause that grows, not three tries in a blink.
                time.sleep(2 * (start + 1))
            except WindowLate as late:
                # Seen once on a machine that two test commands loaded. No
                # key has been typed, so its batch has done no more than
                # begin (READY.TXT) and wait for the keys: it is stopped and
                # started again from the beginning.
                self.process.kill()
                self.process.wait()
                if start == starts - 1:
                    raise AssertionError(f"{late}, {starts} times") from None
                if folder.exists("READY.TXT"):
                    os.remove(os.path.join(folder.path, "READY.TXT"))
            except BaseException:
                # No DOSBox is left behind whose window would take the keys
                # meant for the next one.
                self.process.kill()
                self.process.wait()
                raise

    def find_window(self, timeout=60):
        """DOSBox's window, once it shows; looked for again and again, since
        a search can fail while the server is busy (seen under load)."""
        deadline = time.monotonic() + timeout
        while True:
            found = subprocess.run(["xdotool", "search", "--name", "DOSBox"], env=self.display.env,
                                   stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=30).stdout.split()
            if found:
                return found[0].decode()
            if self.process.poll() is not None:
                raise WindowNeverShowed()
            if time.monotonic() > deadline:
                raise WindowLate(f"DOSBox's window did not show within {timeout} s")
            time.sleep(0.1)

    def wait_for_file(self, name, timeout=60):
        deadline = time.monotonic() + timeout
        while not self.folder.exists(name):
            if self.process.poll() is not None:
                raise AssertionError(f"DOSBox ended before {name} was written")
            if time.monotonic() > deadline:
                raise AssertionError(f"{name} not written within {timeout} s")
            time.sleep(0.05)

    # Keys go to the focused window as the X server's own input (XTEST):
    # DOSBox ignores events sent to it by other clients.
    def type(self, text):
        # "--" so that text starting with "-" is not taken for an option.
        self.display.xdotool("type", "--delay", "40", "--", text)

    def key(self, *names):
        self.display.xdotool("key", "--delay", "60", *names)

    def end(self, timeout=60):
        try:
            self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
            raise AssertionError("DOSBox did not end")
