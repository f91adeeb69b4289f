#!/usr/bin/python3
"""The program natively under Wayland, without any X: a headless weston whose
keyboard is the test's own (tests/app/wayland/keyboard.c), the program read from
outside through the accessibility bus as a screen reader reads it, and a sound
server of the test's own with a null sink:

  - it starts with a saved game; the board is a table named "Field" whose focused
    cell reads "Column 1, row 1: free";
  - the arrow keys and Space play a move: the focused cell is read again as
    "Column 3, row 2: blue", and the move's beep is a stream on the sound server;
  - F5 saves the game to its file;
  - F9 opens the options dialog, Enter closes it;
  - F2 asks "Save game.ORV ?", Esc keeps everything;
  - Exit (chosen through the accessibility bus: neither F10 nor the Alt keys of the
    menus reach the program from this keyboard) asks again, Enter saves and ends,
    and the default game holds the move.

  wayland.py PROGRAM KEYBOARD_MODULE

Exit code 0 when every check held, 1 on a failure, 77 when it cannot run here.
"""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

from drivers.orvrecord import BLUE, RED, Game

SKIP = 77
STEP = 20.0
# evdev key codes
KEY = {"F2": 60, "Esc": 1, "Enter": 28, "Space": 57, "F5": 63, "F9": 67, "F10": 68, "Right": 106, "Down": 108, "Alt": 56,
       "g": 34, "x": 45}


class Fail(Exception):
    pass


class Run:
    def __init__(self, program, module):
        self.dir = tempfile.mkdtemp(prefix="orvwayland-")
        self.runtime = os.path.join(self.dir, "run")
        os.makedirs(self.runtime, mode=0o700)
        os.chmod(self.runtime, 0o700)
        self.home = os.path.join(self.dir, "home")
        self.program_dir = os.path.join(self.dir, "program")
        for d in (self.home, self.program_dir):
            os.makedirs(d)
        shutil.copy2(program, os.path.join(self.program_dir, "orvandel"))
        self.module = module
        self.procs = []
        self.streams = 0
        self.env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": self.home,
                    "XDG_RUNTIME_DIR": self.runtime, "LANG": "C.UTF-8"}

    def spawn(self, args, log, env=None, **kw):
        f = open(os.path.join(self.dir, log), "ab")
        p = subprocess.Popen(args, env={**self.env, **(env or {})}, stdout=kw.pop("stdout", f),
                             stderr=subprocess.STDOUT, start_new_session=True, **kw)
        f.close()
        self.procs.append(p)
        return p

    def wait_until(self, what, test, timeout=STEP):
        end = time.monotonic() + timeout
        while True:
            self.pump()
            v = test()
            if v:
                return v
            if time.monotonic() > end:
                raise Fail("timed out waiting for " + what)
            time.sleep(0.05)

    def pump(self):
        if hasattr(self, "glib"):
            while self.glib.MainContext.default().iteration(False):
                pass

    # ---- what the program needs around it ----

    def start_bus(self):
        p = self.spawn(["dbus-daemon", "--session", "--nofork", "--print-address=1"], "dbus.log",
                       stdout=subprocess.PIPE)
        address = p.stdout.readline().decode().strip()
        if not address:
            raise Fail("the session bus did not start")
        self.env["DBUS_SESSION_BUS_ADDRESS"] = address
        os.environ["DBUS_SESSION_BUS_ADDRESS"] = address

    def start_sound_server(self):
        socket = os.path.join(self.runtime, "pulse-native")
        script = os.path.join(self.dir, "server.pa")
        with open(script, "w") as f:
            f.write("load-module module-null-sink sink_name=orvtest\n"
                    "load-module module-native-protocol-unix auth-anonymous=1 socket=%s\n" % socket)
        self.spawn(["pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--disallow-exit",
                    "--use-pid-file=no", "--disable-shm=yes", "--log-level=error", "-F", script], "pulse.log")
        self.wait_until("the sound server", lambda: os.path.exists(socket))
        self.env["PULSE_SERVER"] = "unix:" + socket
        watch = self.spawn(["pactl", "subscribe"], "pactl.log", stdout=subprocess.PIPE)

        def count():
            for line in watch.stdout:
                if b"'new' on sink-input" in line:
                    self.streams += 1
        threading.Thread(target=count, daemon=True).start()

    def start_compositor(self):
        keys = os.path.join(self.dir, "keys")
        os.mkfifo(keys)
        self.spawn(["weston", "--backend=headless-backend.so", "--socket=orv-wayland", "--width=1280",
                    "--height=1024", "--use-pixman", "--idle-time=0", "--debug", "--modules=" + self.module],
                   "weston.log", env={"ORV_WESTON_KEYS": keys})
        self.wait_until("the compositor", lambda: os.path.exists(os.path.join(self.runtime, "orv-wayland")))
        self.keys = open(keys, "w")

    def key(self, name):
        """A key, or a key with Alt held ("Alt+g")."""
        names = name.split("+")
        for n in names:
            self.keys.write("%d 1\n" % KEY[n])
            self.keys.flush()
            time.sleep(0.04)
        for n in reversed(names):
            self.keys.write("%d 0\n" % KEY[n])
            self.keys.flush()
            time.sleep(0.04)
        time.sleep(0.1)

    # ---- the program, as the accessibility bus shows it ----

    def start_program(self, args):
        self.program = self.spawn([os.path.join(self.program_dir, "orvandel")] + args, "program.log",
                                  env={"QT_QPA_PLATFORM": "wayland", "WAYLAND_DISPLAY": "orv-wayland",
                                       "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
                                       "ASAN_OPTIONS": "detect_leaks=0:abort_on_error=0"},
                                  cwd=self.program_dir)
        import gi
        gi.require_version("Atspi", "2.0")
        from gi.repository import Atspi, GLib
        self.atspi, self.glib = Atspi, GLib
        self.app = self.wait_until("the program on the accessibility bus", self.find_app, timeout=60)

    def find_app(self):
        desktop = self.atspi.get_desktop(0)
        for i in range(desktop.get_child_count()):
            a = desktop.get_child_at_index(i)
            if a is not None and a.get_process_id() == self.program.pid:
                return a
        return None

    def windows(self, role=None):
        """The program's windows that show now: (role name, name) of each."""
        out = []
        for i in range(self.app.get_child_count()):
            w = self.app.get_child_at_index(i)
            if w is None or not w.get_state_set().contains(self.atspi.StateType.SHOWING):
                continue
            if role is None or w.get_role_name() == role:
                out.append((w.get_role_name(), w.get_name(), w))
        return out

    def window_named(self, name):
        return [w for w in self.windows() if w[1] == name]

    def find(self, node, role, name, depth=0):
        if node is None or depth > 12:
            return None
        if node.get_role_name() == role and node.get_name() == name:
            return node
        if node.get_role_name() == "table":
            return None  # its cells are looked up by row and column
        for i in range(node.get_child_count()):
            found = self.find(node.get_child_at_index(i), role, name, depth + 1)
            if found is not None:
                return found
        return None

    def texts(self, node, depth=0):
        if node is None or depth > 8:
            return []
        out = [node.get_name()] if node.get_name() else []
        for i in range(node.get_child_count()):
            out += self.texts(node.get_child_at_index(i), depth + 1)
        return out

    def focused_cell(self, table):
        for r in range(table.get_n_rows()):
            for c in range(table.get_n_columns()):
                cell = table.get_accessible_at(r, c)
                if cell.get_state_set().contains(self.atspi.StateType.FOCUSED):
                    return cell.get_name()
        return None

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
                os.killpg(p.pid, signal.SIGKILL)
                p.wait(timeout=5)
        shutil.rmtree(self.dir, ignore_errors=True)


def check(r):
    game = os.path.join(r.dir, "game.ORV")
    g = Game.new(8, 6, {(4, 3): BLUE, (5, 3): RED, (4, 4): RED, (5, 4): BLUE})
    g.sound_on = 1
    g.save(game)

    r.start_bus()
    r.start_sound_server()
    r.start_compositor()
    r.start_program([game])
    frame = r.wait_until("the main window", lambda: r.window_named("Orvandel - game.ORV"))[0][2]
    table = r.wait_until("the board", lambda: r.find(frame, "table", "Field"))
    if (table.get_n_rows(), table.get_n_columns()) != (6, 8):
        raise Fail("the board is a table of %d rows and %d columns" % (table.get_n_rows(), table.get_n_columns()))
    r.wait_until("the focused cell", lambda: r.focused_cell(table) == "Column 1, row 1: free")

    # A move with the keyboard: read again, and heard.
    told = []
    listener = r.atspi.EventListener.new(lambda e: told.append(e.source.get_name() if e.source else ""))
    listener.register("object:property-change:accessible-name")
    for k in ("Right", "Right", "Down"):
        r.key(k)
    r.wait_until("the frame on the third column's second row",
                 lambda: r.focused_cell(table) == "Column 3, row 2: free")
    streams = r.streams
    r.key("Space")
    r.wait_until("the move to be read again", lambda: "Column 3, row 2: blue" in told)
    r.wait_until("the move's beep on the sound server", lambda: r.streams > streams)
    turn = r.find(frame, "label", "Turn Boris (red)")
    if turn is None:
        raise Fail("no panel reads whose move it is; the panels read: %s" % ", ".join(r.texts(frame)[:20]))

    # Saved to its file; the options dialog and a message box opened and closed.
    r.key("F5")
    r.wait_until("the save", lambda: Game.load(game).cell(3, 2) == BLUE)  # the file had it free
    r.key("F9")
    r.wait_until("the options dialog", lambda: r.window_named("Orvandel - Game options"))
    r.key("Enter")
    r.wait_until("the options dialog to close", lambda: not r.window_named("Orvandel - Game options"))
    r.wait_until("the main window to take the keyboard again",
                 lambda: frame.get_state_set().contains(r.atspi.StateType.ACTIVE))
    time.sleep(0.5)
    # New (F2) asks first whether to save the game's file: Esc keeps everything.
    r.key("F2")
    box = r.wait_until("the save question", lambda: [w for w in r.windows() if "Save game.ORV ?" in r.texts(w[2])])
    r.key("Esc")
    r.wait_until("the save question to close", lambda: not [w for w in r.windows() if w[2] == box[0][2]])
    r.wait_until("the main window to take the keyboard again",
                 lambda: frame.get_state_set().contains(r.atspi.StateType.ACTIVE))
    time.sleep(0.5)
    # Exit from the game menu, chosen through the accessibility bus (its menus do
    # not open with Alt here; the command runs until its question is answered, so
    # it is chosen from a process of its own): the question again, Enter saves,
    # and the program ends.
    chooser = subprocess.Popen([sys.executable, "-m", "drivers.wayland", "--choose", str(r.program.pid), "Exit"],
                               env={**os.environ, **r.env})
    r.wait_until("the save question at the close",
                 lambda: [w for w in r.windows() if "Save game.ORV ?" in r.texts(w[2])])
    r.key("Enter")
    chooser.wait(timeout=STEP)
    try:
        rc = r.program.wait(timeout=STEP)
    except subprocess.TimeoutExpired:
        raise Fail("the program did not end")
    if rc != 0:
        raise Fail("the program ended with code %d" % rc)
    default = os.path.join(r.program_dir, "DEFAULT.ORV")
    if not os.path.exists(default) or Game.load(default).cell(3, 2) != BLUE:
        raise Fail("the default game does not hold the move")
    log = open(os.path.join(r.dir, "program.log"), errors="replace").read()
    for mark in ("ERROR: AddressSanitizer", "runtime error:", "qt.qpa.xcb", "Could not load the Qt platform"):
        if mark in log:
            raise Fail("the program's output: " + log[log.find(mark):][:400])


def choose(pid, item):
    """Chooses the menu command named item of the program with this process id."""
    import gi
    gi.require_version("Atspi", "2.0")
    from gi.repository import Atspi

    def find(node, depth=0):
        if node is None or depth > 10 or node.get_role_name() == "table":
            return None
        if node.get_role_name() == "menu item" and node.get_name() == item:
            return node
        for i in range(node.get_child_count()):
            found = find(node.get_child_at_index(i), depth + 1)
            if found is not None:
                return found
        return None
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is not None and app.get_process_id() == pid:
            found = find(app)
            if found is not None:
                found.do_action(0)
                return 0
    return 1


def main():
    if len(sys.argv) == 4 and sys.argv[1] == "--choose":
        return choose(int(sys.argv[2]), sys.argv[3])
    if len(sys.argv) < 3:
        print(__doc__)
        return 2
    missing = [t for t in ("weston", "dbus-daemon", "pulseaudio", "pactl") if not shutil.which(t)]
    if missing:
        print("skipped: missing " + ", ".join(missing) + " (Debian packages weston, dbus-daemon, pulseaudio, "
              "pulseaudio-utils)")
        return SKIP
    try:
        import gi
        gi.require_version("Atspi", "2.0")
    except (ImportError, ValueError):
        print("skipped: no AT-SPI for Python (Debian package python3-pyatspi)")
        return SKIP
    os.environ.pop("DISPLAY", None)
    started = time.monotonic()
    r = Run(os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2]))
    try:
        check(r)
    except Fail as e:
        print("FAILED: %s (after %.1f s)" % (e, time.monotonic() - started))
        try:
            if getattr(r, "app", None) is not None:
                print("windows shown: %s" % "; ".join("%s %r: %s" % (role, name, ", ".join(r.texts(w)[:8]))
                                                      for role, name, w in r.windows()))
        except Exception as shown:  # the program may be gone
            print("windows unknown: %s" % shown)
        if shutil.which("weston-screenshooter"):
            shots = tempfile.mkdtemp(prefix="orvwayland-screen-")
            subprocess.run(["weston-screenshooter"], cwd=shots, env={**r.env, "WAYLAND_DISPLAY": "orv-wayland"},
                           capture_output=True, timeout=STEP)
            print("screen: " + ", ".join(os.path.join(shots, f) for f in os.listdir(shots)))
        for log in ("program.log", "weston.log"):
            path = os.path.join(r.dir, log)
            if os.path.exists(path):
                print("---- %s\n%s" % (log, open(path, errors="replace").read()[-2000:]))
        return 1
    finally:
        r.stop()
    print("passed: under Wayland without X, a keyboard move read again by AT-SPI and heard on the sound server, "
          "the options dialog and the save question opened and closed, saved and closed; %.1f s"
          % (time.monotonic() - started))
    return 0


if __name__ == "__main__":
    sys.exit(main())
