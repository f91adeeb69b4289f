#!/usr/bin/python3
"""How long a player waits: from a key press to the last pixel that it changes on the
screen, read off the X server's damage events, with the program in a real window
under a virtual screen.

    PYTHONPATH=tests bench/xdamage_latency.py PROGRAM [--screen 3840x2160] [--runs 5]

(the saved games it plays come from the record writer of the test drivers,
tests/drivers/orvrecord.py).

Scenarios, each on a 254 x 254 field at 13-pixel cells:
  capture   blue closes a wall around 250 x 250 lands with one red land inside
            (space on the land that closes it), with sound off and with sound on
            (a beep for every land taken);
  scroll    the current cell jumps from one corner of the field to the other
            (Ctrl+End, then Ctrl+Home back), so that the board scrolls by its
            whole height.

For every key press it prints the time from the press to the last damage event
(the X server's own clock, in milliseconds) and how many events came; at the end the
worst and the median per scenario, and the threads of the program before and after.
Needs Xvfb, openbox and Debian's python3-xlib (run with /usr/bin/python3).
"""

import argparse
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

from Xlib import X, XK, display as xdisplay
from Xlib.ext import damage, xtest

from drivers import orvrecord

QUIET = 0.6  # seconds without a damage event that end a measurement


def capture_game(sound=False):
    """Blue walls in columns and rows 2 and 253 around 250 x 250 lands, one red land
    inside, and one gap at (2, 3); blue to move, 13-pixel cells."""
    lands = {}
    for i in range(2, 254):
        for c, r in ((i, 2), (i, 253), (2, i), (253, i)):
            lands[(c, r)] = orvrecord.BLUE
    del lands[(2, 3)]
    lands[(127, 127)] = orvrecord.RED
    g = orvrecord.Game.new(254, 254, lands)
    g.large_cells = 0
    g.sound_on = 1 if sound else 0
    return g


def scroll_game():
    g = orvrecord.Game.new(254, 254, {(127, 127): orvrecord.BLUE, (128, 127): orvrecord.RED})
    g.large_cells = 0
    return g


class Screen:
    """A virtual screen with a window manager, and the program on it."""

    def __init__(self, size, program):
        self.dir = tempfile.mkdtemp(prefix="orvdamage-")
        self.procs = []
        r, w = os.pipe()
        self.procs.append(subprocess.Popen(["Xvfb", "-displayfd", str(w), "-nolisten", "tcp", "-screen", "0",
                                            size + "x24"], pass_fds=(w,), stderr=subprocess.DEVNULL))
        os.close(w)
        number = b""
        while not number.endswith(b"\n"):
            chunk = os.read(r, 16)
            if not chunk:
                raise SystemExit("Xvfb did not start")
            number += chunk
        os.close(r)
        self.name = ":" + number.decode().strip()
        self.env = dict(os.environ, DISPLAY=self.name, HOME=self.dir, XDG_RUNTIME_DIR=self.dir, LANG="C.UTF-8",
                        QT_QPA_PLATFORM="xcb")
        self.procs.append(subprocess.Popen(["openbox", "--sm-disable"], env=self.env, stdout=subprocess.DEVNULL,
                                           stderr=subprocess.DEVNULL))
        self.d = xdisplay.Display(self.name)
        if not self.d.has_extension("DAMAGE"):
            raise SystemExit("the X server has no damage extension")
        self.d.damage_query_version()
        time.sleep(0.5)
        os.chmod(self.dir, 0o700)
        self.program_dir = os.path.join(self.dir, "program")
        os.makedirs(self.program_dir)
        self.program_path = os.path.join(self.program_dir, "orvandel")
        shutil.copy2(program, self.program_path)
        self.program = None

    def start(self, game_path):
        self.program = subprocess.Popen([self.program_path, game_path], env=self.env, cwd=self.program_dir,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        end = time.monotonic() + 30
        while time.monotonic() < end:
            w = self.find("Orvandel")
            if w is not None:
                geo = w.get_geometry()
                focus = self.d.get_input_focus().focus
                if geo.width > 1000 and focus is not None and getattr(focus, "id", 0) in (w.id,):
                    time.sleep(1.0)  # the first paints and the maximising are over
                    return w
            time.sleep(0.1)
        raise SystemExit("the program showed no maximised window with the focus")

    def find(self, prefix):
        def walk(win):
            try:
                name = win.get_wm_name()
            except Exception:
                name = None
            if name and name.startswith(prefix) and win.get_attributes().map_state == X.IsViewable:
                return win
            for child in win.query_tree().children:
                found = walk(child)
                if found is not None:
                    return found
            return None
        return walk(self.d.screen().root)

    def threads(self):
        return len(os.listdir("/proc/%d/task" % self.program.pid))

    def stop(self):
        for p in [self.program] + self.procs[::-1]:
            if p is not None and p.poll() is None:
                p.send_signal(signal.SIGKILL)
                p.wait()
        shutil.rmtree(self.dir, ignore_errors=True)


def server_time(d, helper):
    """The X server's clock now, in milliseconds, by a property change on a window of
    our own."""
    atom = d.intern_atom("_ORV_NOW")
    helper.change_property(atom, d.intern_atom("STRING"), 8, b"x")
    d.flush()
    while True:
        e = d.next_event()
        if e.type == X.PropertyNotify and e.window.id == helper.id:
            return e.time


def key(d, keysym, modifiers=()):
    codes = [d.keysym_to_keycode(XK.string_to_keysym(m)) for m in modifiers]
    code = d.keysym_to_keycode(XK.string_to_keysym(keysym))
    for m in codes:
        xtest.fake_input(d, X.KeyPress, m)
    xtest.fake_input(d, X.KeyPress, code)
    xtest.fake_input(d, X.KeyRelease, code)
    for m in reversed(codes):
        xtest.fake_input(d, X.KeyRelease, m)
    d.flush()


def settle(d):
    """Waits until no damage event has come for QUIET seconds; returns the last one."""
    last, count = None, 0
    end = time.monotonic() + QUIET
    while time.monotonic() < end:
        while d.pending_events():
            e = d.next_event()
            if e.type == d.extension_event.DamageNotify:
                last, count = e, count + 1
                end = time.monotonic() + QUIET
        time.sleep(0.002)
    return last, count


def measure(d, helper, keysym, modifiers=()):
    settle(d)
    t0 = server_time(d, helper)
    key(d, keysym, modifiers)
    last, count = settle(d)
    return (last.timestamp - t0 if last is not None else float("nan")), count


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("program")
    ap.add_argument("--screen", default="3840x2160")
    ap.add_argument("--runs", type=int, default=5)
    args = ap.parse_args()

    screen = Screen(args.screen, os.path.abspath(args.program))
    results = {}
    try:
        d = screen.d
        helper = d.screen().root.create_window(0, 0, 1, 1, 0, X.CopyFromParent, event_mask=X.PropertyChangeMask)
        for scenario, make in (("capture", capture_game), ("capture, sound on", lambda: capture_game(True)),
                               ("scroll", scroll_game)):
            path = os.path.join(screen.dir, scenario + ".ORV")
            make().save(path)
            times = []
            for run in range(args.runs):
                win = screen.start(path)
                win.damage_create(damage.DamageReportRawRectangles)  # ends with the window
                before = screen.threads()
                if scenario.startswith("capture"):
                    # A large game opens with the current cell at its centre: from the
                    # first land to the gap at field land (2, 3).
                    key(d, "Home", ("Control_L",))
                    for k in ("Right", "Down", "Down"):
                        key(d, k)
                    ms, n = measure(d, helper, "space")
                    print("%s of 250 x 250 lands: %5.0f ms to the last pixel, %d damage events" % (scenario, ms, n))
                    times.append(ms)
                else:
                    for mods, k in ((("Control_L",), "End"), (("Control_L",), "Home")):
                        ms, n = measure(d, helper, k, mods)
                        print("Ctrl+%-4s scroll corner to corner: %5.0f ms to the last pixel, %d damage events"
                              % (k, ms, n))
                        times.append(ms)
                print("  threads of the program: %d before, %d after" % (before, screen.threads()))
                screen.program.send_signal(signal.SIGKILL)
                screen.program.wait()
                time.sleep(0.3)
            results[scenario] = times
    finally:
        screen.stop()
    print("\n%-18s %8s %8s  (ms, key press to the last changed pixel, %s)" % ("", "median", "worst", args.screen))
    for scenario, times in results.items():
        print("%-18s %8.0f %8.0f" % (scenario, statistics.median(times), max(times)))


if __name__ == "__main__":
    main()
