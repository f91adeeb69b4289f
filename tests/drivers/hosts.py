"""Hosts for network play on one machine: network namespaces on one switch (a bridge
in a namespace of its own), two of them with their own X display (Xvfb + openbox)
and their own copy of the program in a folder of their own, and, when a test asks
for it, a third host without a display for a stranger on the same network.
Everything is driven from outside with xdotool, and everything the hosts started
is stopped and removed on every way out.
"""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

SKIP = 77
# A private /24 of the tests' own; only the namespaces of one lab use it.
SUBNET = "10.213.77.%d"
STEP = 20.0  # the longest any single wait of the drivers lasts, in seconds


class Fail(Exception):
    pass


def run(args, timeout=STEP, check=True, capture=True):
    p = subprocess.run(args, stdout=subprocess.PIPE if capture else subprocess.DEVNULL,
                       stderr=subprocess.PIPE if capture else subprocess.DEVNULL, timeout=timeout, text=True)
    if check and p.returncode != 0:
        raise Fail("%s failed (%d): %s" % (" ".join(args), p.returncode, (p.stderr or "").strip()))
    return p


def wait_until(what, test, timeout=STEP, every=0.05):
    """Polls test() until it gives something true; bounded by timeout seconds."""
    end = time.monotonic() + timeout
    while True:
        v = test()
        if v:
            return v
        if time.monotonic() > end:
            raise Fail("timed out waiting for " + what)
        time.sleep(every)


def wait_held(what, test, hold=1.0, timeout=STEP, every=0.05):
    """Polls test() until it has stayed true for hold seconds, bounded by timeout;
    returns the monotonic time at which it became true. For a state that passes
    through a look-alike: a copy taking a game over closes its wait when the request
    has been answered and opens the next one for the game itself."""
    end = time.monotonic() + timeout
    since = None
    while True:
        now = time.monotonic()
        if test():
            since = now if since is None else since
            if now - since >= hold:
                return since
        else:
            since = None
        if now > end:
            raise Fail("timed out waiting for " + what)
        time.sleep(every)


def needs_root_and_tools():
    if os.geteuid() != 0:
        print("skipped: needs root for network namespaces")
        sys.exit(SKIP)
    missing = [t for t in ("ip", "Xvfb", "openbox", "xdotool") if not shutil.which(t)]
    if missing:
        print("skipped: missing " + ", ".join(missing) + " (Debian packages iproute2, xvfb, openbox, xdotool)")
        sys.exit(SKIP)


class Host:
    def __init__(self, lab, name, address):
        self.lab, self.name, self.address = lab, name, address
        self.ns = "orve2e%d%s" % (os.getpid(), name.lower())
        self.dir = os.path.join(lab.dir, name)
        self.home = os.path.join(self.dir, "home")
        self.runtime = os.path.join(self.dir, "run")
        self.program_dir = os.path.join(self.dir, "program")
        self.display = None
        self.procs = []
        self.program = None
        self.main_window = None
        self.extra_env = {}  # settings of this host's program beyond the usual ones
        for d in (self.home, self.program_dir):
            os.makedirs(d)
        os.makedirs(self.runtime, mode=0o700)
        os.chmod(self.runtime, 0o700)
        shutil.copy2(lab.binary, os.path.join(self.program_dir, "orvandel"))

    def env(self):
        return {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "DISPLAY": self.display,
            "HOME": self.home,
            "XDG_RUNTIME_DIR": self.runtime,
            "LANG": "C.UTF-8",
            "QT_QPA_PLATFORM": "xcb",
            "QT_ACCESSIBILITY": "0",
            "NO_AT_BRIDGE": "1",
            # No system bus: the network listing finds no daemon and asks nobody.
            "DBUS_SYSTEM_BUS_ADDRESS": "unix:path=" + os.path.join(self.runtime, "no-system-bus"),
            "DBUS_SESSION_BUS_ADDRESS": "unix:path=" + os.path.join(self.runtime, "no-session-bus"),
            "ASAN_OPTIONS": "detect_leaks=0:abort_on_error=0",
            **self.extra_env,
        }

    def in_ns(self, args):
        return ["ip", "netns", "exec", self.ns] + args

    def spawn(self, args, log, **kw):
        f = open(os.path.join(self.dir, log), "ab")
        p = subprocess.Popen(self.in_ns(["env", "-i"] + ["%s=%s" % kv for kv in self.env().items() if kv[1]] + args),
                             stdout=f, stderr=subprocess.STDOUT, start_new_session=True, **kw)
        f.close()
        self.procs.append(p)
        return p

    def _start_xvfb(self):
        r, w = os.pipe()
        f = open(os.path.join(self.dir, "xvfb.log"), "ab")
        p = subprocess.Popen(self.in_ns(["Xvfb", "-displayfd", str(w), "-nolisten", "tcp", "-screen", "0",
                                         "1280x1024x24"]),
                             stdout=f, stderr=subprocess.STDOUT, pass_fds=(w,), start_new_session=True)
        f.close()
        os.close(w)
        self.procs.append(p)
        number = b""
        end = time.monotonic() + STEP
        os.set_blocking(r, False)
        while not number.endswith(b"\n"):
            if time.monotonic() > end or p.poll() is not None:
                os.close(r)
                raise Fail("Xvfb of host %s did not start" % self.name)
            try:
                chunk = os.read(r, 16)
            except BlockingIOError:
                time.sleep(0.05)
                continue
            if not chunk:
                break
            number += chunk
        os.close(r)
        return number

    def start_display(self):
        # A screen and its window manager; when the window manager does not come up
        # (seen now and then on a busy shared machine), both are started anew.
        for attempt in range(3):
            try:
                self._start_screen()
                return
            except Fail:
                if attempt == 2:
                    raise
                log = os.path.join(self.dir, "openbox.log")
                said = open(log, errors="replace").read().strip()[-300:] if os.path.exists(log) else ""
                print("host %s: the window manager did not come up%s; starting the screen again"
                      % (self.name, " (it said: %s)" % said if said else ""))
                self.stop()

    def _start_screen(self):
        # Two servers started at the same moment may pick the same free display
        # number, and the later one then ends at once: try again a few times.
        for attempt in range(5):
            try:
                number = self._start_xvfb()
                break
            except Fail:
                if attempt == 4:
                    raise
                time.sleep(0.3 + 0.2 * attempt)
        self.display = ":" + number.decode().strip()
        self.spawn(["openbox", "--sm-disable"], "openbox.log")
        wait_until("the window manager of host " + self.name,
                   lambda: self.xdo(["get_num_desktops"], check=False).returncode == 0
                   and self.xdo(["get_num_desktops"], check=False).stdout.strip() not in ("", "0"))

    def xdo(self, args, check=True, timeout=STEP):
        return run(self.in_ns(["env", "DISPLAY=" + self.display, "xdotool"] + args), timeout=timeout, check=check)

    # ---- the program ----

    def start_program(self, args=()):
        self.program = self.spawn([os.path.join(self.program_dir, "orvandel")] + list(args), "program.log",
                                  cwd=self.program_dir)
        ids = wait_until("the main window of host " + self.name, lambda: self.windows("^Orvandel"), timeout=60)
        self.main_window = ids[0]
        # The window manager has maximised it and given it the keyboard focus.
        wait_until("the focus on the main window of host " + self.name,
                   lambda: self.xdo(["getwindowfocus"], check=False).stdout.strip() == self.main_window)
        time.sleep(0.3)

    def running(self):
        return self.program is not None and self.program.poll() is None

    def windows(self, name):
        p = self.xdo(["search", "--onlyvisible", "--name", name], check=False)
        return p.stdout.split() if p.returncode == 0 else []

    def boxes(self):
        """The message boxes shown now (windows with the title alone, but the main window)."""
        if not self.running():
            return []
        return [w for w in self.windows("^Orvandel$") if w != self.main_window]

    def waiting(self):
        return bool(self.windows("^Wait$")) if self.running() else False

    def menu(self, access_key, item):
        """Opens a menu of the main window with Alt and its access key, waits until
        it shows (a key typed before that would reach the window under it, on a
        busy copy), then chooses the item by its access key. Now and then, right
        after a dialog of a busy copy has closed, the window manager gives the main
        window the focus and the program does not take it as its active window: a
        press on the names panel (which does nothing) makes it so, and the menu is
        asked for again."""
        def shown():
            p = self.xdo(["search", "--onlyvisible", "--class", "orvandel"], check=False)
            return set(p.stdout.split()) if p.returncode == 0 else set()
        end = time.monotonic() + STEP
        while True:
            self.focus(self.main_window)
            before = shown()
            self.key("alt+" + access_key)
            try:
                wait_until("the menu", lambda: shown() - before, timeout=3.0)
                break
            except Fail:
                if time.monotonic() > end:
                    raise Fail("the menu of Alt+%s did not open on host %s" % (access_key, self.name))
                self.click_button(self.main_window, 75, 32)
        self.key(item)

    def key(self, *keys):
        self.xdo(["key", "--delay", "30"] + list(keys))

    def type(self, text):
        self.xdo(["type", "--delay", "30", text])

    def wait_box(self, what, timeout=STEP):
        return wait_until(what + " on host " + self.name, self.boxes, timeout=timeout)

    def focus(self, window):
        self.xdo(["windowactivate", "--sync", window], check=False)
        self.xdo(["windowfocus", "--sync", window], check=False)

    def answer_box(self, key):
        """Answers the one message box shown now with a key and waits for it to go."""
        box = self.wait_box("a message box")
        self.focus(box[0])
        self.key(key)
        wait_until("the message box to close on host " + self.name, lambda: box[0] not in self.boxes())

    def click_button(self, window, x, y):
        """A left click at (x, y) inside a window."""
        self.xdo(["mousemove", "--window", window, str(x), str(y)])
        self.xdo(["click", "1"])

    def close(self, answers=()):
        """F10 on the main window; the keys in answers answer the questions in turn."""
        self.focus(self.main_window)
        self.key("F10")
        for k in answers:
            self.answer_box(k)
        try:
            rc = self.program.wait(timeout=STEP)
        except subprocess.TimeoutExpired:
            raise Fail("the program of host %s did not end after F10 (boxes shown: %d)" % (self.name,
                                                                                           len(self.boxes())))
        self.program = None
        if rc != 0:
            raise Fail("the program of host %s ended with code %d" % (self.name, rc))
        self.check_log()

    def check_log(self):
        """A sanitized program reports its faults in its output: none may be there."""
        with open(os.path.join(self.dir, "program.log"), "rb") as f:
            log = f.read().decode("utf-8", "replace")
        for mark in ("ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:"):
            at = log.find(mark)
            if at >= 0:
                raise Fail("the program of host %s reports: %s" % (self.name, log[at:at + 400]))

    def default_game(self):
        return os.path.join(self.program_dir, "DEFAULT.ORV")

    def stop(self):
        for p in reversed(self.procs):
            if p.poll() is None:
                try:
                    os.killpg(p.pid, signal.SIGTERM)
                except ProcessLookupError:
                    pass
        for p in reversed(self.procs):
            try:
                p.wait(timeout=5)
            except subprocess.TimeoutExpired:
                try:
                    os.killpg(p.pid, signal.SIGKILL)
                except ProcessLookupError:
                    pass
                p.wait(timeout=5)
        self.procs = []


class Stranger:
    """A host without a display or a program: another computer of the network whose
    scripts run inside its namespace. Besides its own address it has a second one,
    at which nothing answers connection attempts (see stranger.py blackhole)."""

    def __init__(self, lab, name, address, second):
        self.lab, self.name, self.address, self.second = lab, name, address, second
        self.ns = "orve2e%d%s" % (os.getpid(), name.lower())
        self.dir = os.path.join(lab.dir, name)
        os.makedirs(self.dir)
        self.procs = []
        self.display = None

    def in_ns(self, args):
        return ["ip", "netns", "exec", self.ns] + args

    def script(self, args, log):
        """Starts the stranger (stranger.py) with args in this host; its output goes to log."""
        f = open(os.path.join(self.dir, log), "ab")
        p = subprocess.Popen(self.in_ns([sys.executable, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                                                      "stranger.py")] + list(args)),
                             stdout=f, stderr=subprocess.STDOUT, start_new_session=True)
        f.close()
        self.procs.append(p)
        return p

    def log(self, name):
        with open(os.path.join(self.dir, name)) as f:
            return f.read()

    def stop(self):
        Host.stop(self)


class Lab:
    """The hosts A (10.213.77.1) and B (10.213.77.2), with the stranger S
    (10.213.77.3, and 10.213.77.9 where nothing answers) when asked for, all on one
    switch."""

    def __init__(self, binary, stranger=False):
        needs_root_and_tools()
        if not os.access(binary, os.X_OK):
            raise Fail("no program at " + binary)
        self.binary = binary
        self.dir = tempfile.mkdtemp(prefix="orve2e-%d-" % os.getpid())
        self.hosts = []
        self.want_stranger = stranger
        self.s = None
        self.link = "ve%d" % os.getpid()
        self.switch = "orve2e%dsw" % os.getpid()
        self.made_switch = False
        self._old = {s: signal.signal(s, self._signalled) for s in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP)}

    def _signalled(self, signum, frame):
        raise Fail("stopped by signal %d" % signum)

    def __enter__(self):
        try:
            self.a = Host(self, "A", SUBNET % 1)
            self.b = Host(self, "B", SUBNET % 2)
            self.hosts = [self.a, self.b]
            if self.want_stranger:
                self.s = Stranger(self, "S", SUBNET % 3, SUBNET % 9)
                self.hosts.append(self.s)
            run(["ip", "netns", "add", self.switch])
            self.made_switch = True
            run(["ip", "netns", "exec", self.switch, "ip", "link", "add", "name", "sw0", "type", "bridge"])
            run(["ip", "netns", "exec", self.switch, "ip", "link", "set", "sw0", "up"])
            for h in self.hosts:
                run(["ip", "netns", "add", h.ns])
                h.made = True
                end = h.name.lower()
                dev, port = self.link + end, "vs%d%s" % (os.getpid(), end)
                run(["ip", "link", "add", dev, "type", "veth", "peer", "name", port])
                run(["ip", "link", "set", port, "netns", self.switch])
                run(["ip", "netns", "exec", self.switch, "ip", "link", "set", port, "master", "sw0"])
                run(["ip", "netns", "exec", self.switch, "ip", "link", "set", port, "up"])
                run(["ip", "link", "set", dev, "netns", h.ns])
                run(h.in_ns(["ip", "addr", "add", h.address + "/24", "dev", dev]))
                if isinstance(h, Stranger):
                    run(h.in_ns(["ip", "addr", "add", h.second + "/24", "dev", dev]))
                run(h.in_ns(["ip", "link", "set", dev, "up"]))
                run(h.in_ns(["ip", "link", "set", "lo", "up"]))
            for h in (self.a, self.b):
                h.start_display()
            return self
        except BaseException:
            self.__exit__(None, None, None)
            raise

    def screenshots(self, what):
        """Pictures of both screens, for the report of a failure (needs imagemagick)."""
        if not shutil.which("import"):
            return
        for h in self.hosts:
            if h.display:
                path = os.path.join(tempfile.gettempdir(), "orve2e-%d-%s-%s.png" % (os.getpid(), what, h.name))
                run(h.in_ns(["env", "DISPLAY=" + h.display, "import", "-window", "root", path]), check=False)
                print("screen of host %s: %s" % (h.name, path))

    def __exit__(self, *exc):
        for h in self.hosts:
            h.stop()
        for h in self.hosts:
            if getattr(h, "made", False):
                run(["ip", "netns", "del", h.ns], check=False)  # removes its veth pair with it
        if self.made_switch:
            run(["ip", "netns", "del", self.switch], check=False)
        if os.environ.get("ORV_E2E_KEEP"):
            print("kept " + self.dir)
        else:
            shutil.rmtree(self.dir, ignore_errors=True)
        for s, h in self._old.items():
            signal.signal(s, h)
        return False


def run_scenario(binary, what, play, stranger=False):
    """Plays one scenario, play(lab), on a new lab and prints how it went, with a
    picture of each screen on a failure; the exit code."""
    started = time.monotonic()
    try:
        with Lab(binary, stranger=stranger) as lab:
            try:
                summary = play(lab)
            except Exception:
                lab.screenshots(what)
                raise
    except Fail as e:
        print("FAILED %s: %s (after %.1f s)" % (what, e, time.monotonic() - started))
        return 1
    print("passed %s: %s; %.1f s in all" % (what, summary, time.monotonic() - started))
    return 0
