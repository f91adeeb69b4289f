#!/usr/bin/python3
"""The end of the real program from outside, on a real desktop (Xvfb with openbox):

  - SIGTERM (a logout, a shutdown), SIGHUP (its terminal closed) and SIGINT
    (Ctrl+C) each keep the game in progress in DEFAULT.ORV, byte for byte as a
    close keeps it, ask nothing (a game with a file of its own is not saved to it)
    and end the program as the signal ends it;
  - a DEFAULT.ORV that cannot be written keeps no such end from coming, and shows
    no box;
  - a settings file that is a FIFO holds up no start and is never replaced.

  ending.py PROGRAM

Exit code 0 when every check held, 1 on a failure, 77 when it cannot run here.
"""

import os
import shutil
import signal
import stat
import subprocess
import sys
import time

from drivers.desktop import Desktop
from drivers.hosts import Fail, STEP
from drivers.orvrecord import BLUE, RED, Game

SKIP = 77


def start_game(d):
    """Starts the program with a game file of its own and plays two lands with the
    keys, as a player does; returns the game as it now must be, and the file's bytes."""
    game = Game.new(8, 6, {(4, 3): BLUE, (5, 3): RED, (4, 4): RED, (5, 4): BLUE})
    path = os.path.join(d.dir, "GAME.ORV")
    game.save(path)
    d.start_program([path])
    if d.boxes():
        raise Fail("a box at the start")
    d.focus(d.main_window)
    d.xdo(["key", "--delay", "60", "ctrl+Home", "space", "Right", "Right", "space"])
    game.play(1, 1)
    game.play(3, 1)
    time.sleep(0.5)
    return game, path, open(path, "rb").read()


def ended_by(d, sig):
    """Sends the signal and waits for the program to end; its way of ending."""
    os.kill(d.program.pid, sig)
    try:
        rc = d.program.wait(timeout=STEP)
    except subprocess.TimeoutExpired:
        d.screenshot("not-ended")
        raise Fail("the program did not end at %s (boxes shown: %d)" % (signal.Signals(sig).name, len(d.boxes())))
    d.program = None
    d.check_log()
    if rc != -sig:
        raise Fail("the program ended with %d, not by %s" % (rc, signal.Signals(sig).name))


def each_signal(d, sig):
    game, path, in_file = start_game(d)
    ended_by(d, sig)
    if not os.path.exists(d.default_game()):
        raise Fail("no DEFAULT.ORV kept at %s" % signal.Signals(sig).name)
    kept = open(d.default_game(), "rb").read()
    if kept != game.to_bytes():
        diff = Game.from_bytes(kept).differences(game) if len(kept) == len(game.to_bytes()) else ["%d bytes" % len(kept)]
        raise Fail("DEFAULT.ORV is not the game played: %s" % "; ".join(diff or ["bytes beyond the field"]))
    if open(path, "rb").read() != in_file:
        raise Fail("the game's own file was written")
    return "%s kept the game byte for byte" % signal.Signals(sig).name


def unwritable_default(d):
    old = Game.new(5, 5, {(2, 2): BLUE, (4, 4): RED})
    old.save(d.default_game())
    if not d.unwritable(d.default_game()):
        return "an unwritable DEFAULT.ORV not checked (no file attributes here)"
    start_game(d)
    ended_by(d, signal.SIGTERM)
    if open(d.default_game(), "rb").read() != old.to_bytes():
        raise Fail("the unwritable DEFAULT.ORV changed")
    return "an unwritable DEFAULT.ORV: ended without a box"


def fifo_settings(d):
    folder = os.path.join(d.home, ".config", "orvandel")
    os.makedirs(folder)
    conf = os.path.join(folder, "orvandel.conf")
    os.mkfifo(conf)
    started = time.monotonic()
    d.start_program()  # the main window must come
    took = time.monotonic() - started
    ended_by(d, signal.SIGTERM)
    if not stat.S_ISFIFO(os.lstat(conf).st_mode):
        raise Fail("the FIFO settings file was replaced")
    if not os.path.exists(d.default_game()) or os.path.getsize(d.default_game()) != 65592:
        raise Fail("no default game kept")
    return "a FIFO as the settings file: the window came in %.1f s, the FIFO stayed" % took


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    missing = [t for t in ("Xvfb", "openbox", "xdotool", "xwininfo") if not shutil.which(t)]
    if missing:
        print("skipped: missing " + ", ".join(missing) + " (Debian packages xvfb, openbox, xdotool, x11-utils)")
        return SKIP
    binary = os.path.abspath(sys.argv[1])
    started = time.monotonic()
    done = []
    checks = [(lambda d, s=s: each_signal(d, s), "signal-%d" % s) for s in (signal.SIGTERM, signal.SIGHUP, signal.SIGINT)]
    checks += [(unwritable_default, "unwritable"), (fifo_settings, "fifo")]
    for check, name in checks:
        d = Desktop(binary)
        try:
            d.start_display()
            done.append(check(d))
        except Fail as e:
            d.screenshot(name)
            print("FAILED %s: %s (after %.1f s)" % (name, e, time.monotonic() - started))
            return 1
        finally:
            d.remove()
    print("passed: %s; %.1f s in all" % ("; ".join(done), time.monotonic() - started))
    return 0


if __name__ == "__main__":
    sys.exit(main())
