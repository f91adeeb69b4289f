#!/usr/bin/python3
"""The program on a real desktop (Xvfb with openbox), driven from outside with keys:

  - the options, remote computer and about dialogs stand centred on the screen, in
    the same place at every showing;
  - the error box of a failing start-up load stands centred on the screen;
  - a saved game that may be read but not written opens from the command line;
  - a close whose default game cannot be written asks; No keeps the window, and Yes
    ends the program without writing anything;
  - a second copy started with a saved game hands it to the running copy, which
    asks to save its own game and opens the other; a second copy without a file
    shows "Program running".

  desktop.py PROGRAM

Exit code 0 when every check held, 1 on a failure, 77 when it cannot run here.
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time
import types

from drivers.hosts import Fail, Host, STEP, run, wait_until
from drivers.orvrecord import BLUE, RED, Game

SKIP = 77
SCREEN = (1280, 1024)  # the screen of a host's display


class Desktop(Host):
    """One display with a window manager and the program in a folder of its own: a
    host of the network tests, on this machine's own network."""

    def __init__(self, binary):
        super().__init__(types.SimpleNamespace(dir=tempfile.mkdtemp(prefix="orvdesk-"), binary=binary), "desk", None)
        self.locked = []
        # As root, every process of the display in one network of its own, where no
        # other program holds the game's port. One namespace for all of them, not one
        # each: X clients reach their display by its abstract socket, which a network
        # namespace keeps to itself, and the socket file in /tmp may belong to a
        # display of another namespace that took the same number.
        self.made = False
        if os.geteuid() == 0 and shutil.which("ip"):
            run(["ip", "netns", "add", self.ns])
            self.made = True
            run(self.in_ns(["ip", "link", "set", "lo", "up"]))

    def in_ns(self, args):
        return Host.in_ns(self, args) if self.made else args

    def xwininfo(self, args):
        return run(self.in_ns(["env", "DISPLAY=" + self.display, "xwininfo"] + args)).stdout

    def geometry(self, window):
        info = dict(l.strip().split(":", 1) for l in self.xwininfo(["-id", window]).splitlines() if ":" in l)
        return tuple(int(info[k]) for k in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"))

    def frame(self, window):
        """The window's place with the window manager's frame: x, y, width, height."""
        def parent_of(w):
            return [l.split()[3] for l in self.xwininfo(["-id", w, "-tree"]).splitlines()
                    if l.strip().startswith("Parent window id:")][0]
        root = [l.split()[3] for l in self.xwininfo(["-root"]).splitlines() if "Window id:" in l][0]
        # The frame is the client's ancestor right below the root.
        top, parent = window, parent_of(window)
        while parent != root:
            top, parent = parent, parent_of(parent)
        return self.geometry(top)

    def start_with_box(self):
        """Starts the program when a box is to come before the main window; returns the box."""
        self.program = self.spawn([os.path.join(self.program_dir, "orvandel")], "program.log", cwd=self.program_dir)
        return wait_until("the start-up error box", lambda: self.windows("^Orvandel$"), timeout=60)[0]

    def ended(self):
        try:
            rc = self.program.wait(timeout=STEP)
        except subprocess.TimeoutExpired:
            raise Fail("the program did not end")
        self.program = None
        if rc != 0:
            raise Fail("the program ended with code %d" % rc)
        self.check_log()

    def unwritable(self, path):
        """Keeps everyone, root included, from writing the file; False where that cannot be done."""
        if subprocess.run(["chattr", "+i", path], capture_output=True).returncode != 0:
            return False
        self.locked.append(path)
        return True

    def screenshot(self, what):
        if shutil.which("import") and self.display:
            path = os.path.join(tempfile.gettempdir(), "orvdesk-%s.png" % what)
            run(self.in_ns(["env", "DISPLAY=" + self.display, "import", "-window", "root", path]), check=False)
            print("screen: " + path)

    def remove(self):
        for path in self.locked:
            subprocess.run(["chattr", "-i", path], capture_output=True)
        self.stop()
        if self.made:
            run(["ip", "netns", "del", self.ns], check=False)
        shutil.rmtree(self.lab.dir, ignore_errors=True)


def centred(d, window, what, client_will_do=False):
    """Checks that the window stands centred on the screen with its frame. A window
    shown for the first time, before the window manager has told its frame, may
    stand with its client area centred instead, when client_will_do is set."""
    places = [d.frame(window)]
    if client_will_do:
        places.append(d.geometry(window))
    for x, y, w, h in places:
        if abs(x - (SCREEN[0] - w) // 2) <= 1 and abs(y - (SCREEN[1] - h) // 2) <= 1:
            return x, y
    x, y, w, h = places[0]
    raise Fail("%s stands at %d,%d (%dx%d with its frame), not centred" % (what, x, y, w, h))


def dialogs_centred(d):
    """Each dialog, shown three times: centred, and in the same place each time."""
    d.start_program()
    shown = []
    for keys, title in ((["F9"], "Game options"), (["alt+n", "h"], "^Hand over control$"), (["alt+h", "a"], "About$")):
        places = []
        for _ in range(3):
            d.focus(d.main_window)
            d.key(*keys)
            w = wait_until(title, lambda: d.windows(title))[0]
            time.sleep(0.3)
            places.append(centred(d, w, title))
            d.focus(w)
            d.key("Return" if title == "Game options" else "Escape")  # the options dialog has no cancel key
            wait_until(title + " to close", lambda: not d.windows(title))
        if len(set(places)) != 1:
            raise Fail("%s moves between showings: %s" % (title, places))
        shown.append(title.strip("^$"))
    d.focus(d.main_window)
    d.key("F10")
    d.ended()
    return "dialogs centred at every showing: " + ", ".join(shown)


def startup_box_centred(d):
    with open(d.default_game(), "wb") as f:
        f.write(b"\0" * 100)  # not a whole record
    box = d.start_with_box()
    time.sleep(0.3)
    centred(d, box, "the start-up error box", client_will_do=True)
    d.focus(box)
    d.key("Return")
    d.main_window = wait_until("the main window", lambda: d.windows("^Orvandel$"))[0]
    d.focus(d.main_window)
    d.key("F10")
    d.ended()
    return "the start-up error box centred"


def read_only_game_and_close(d):
    game = Game.new(9, 7, {(4, 3): BLUE, (5, 3): RED})
    kept = os.path.join(d.dir, "kept.ORV")
    game.save(kept)
    game.save(d.default_game())
    if not (d.unwritable(kept) and d.unwritable(d.default_game())):
        return "read-only files not checked (no file attributes here)"
    before = open(d.default_game(), "rb").read()
    d.start_program([kept])
    time.sleep(0.5)
    if d.boxes():
        raise Fail("a read-only saved game did not open")
    if not d.windows("^Orvandel - kept.ORV$"):
        raise Fail("the read-only saved game is not the game shown")

    # Closing: the save question of the game's own file (No), then the question of
    # the default game. No keeps the window; the next close asks again, and Yes ends.
    for last in ("Return", "y"):
        d.focus(d.main_window)
        d.key("F10")
        for answer in ("n", last):
            box = wait_until("a question", d.boxes)[0]
            d.focus(box)
            d.key(answer)
            if answer != "y":
                wait_until("the question to close", lambda: box not in d.boxes())
        if last == "Return":
            time.sleep(0.3)
            if not d.running() or not d.windows("^Orvandel - kept.ORV$"):
                raise Fail("No to the closing question did not keep the window")
    d.ended()
    if open(d.default_game(), "rb").read() != before:
        raise Fail("the default game changed")
    return "a read-only game opened; No kept the window, Yes closed it"


def handed_game(d):
    mine = os.path.join(d.dir, "mine.ORV")
    other = os.path.join(d.dir, "other game.ORV")
    Game.new(9, 7, {(4, 3): BLUE, (5, 3): RED}).save(mine)
    Game.new(11, 8, {(2, 2): BLUE, (3, 3): RED}).save(other)
    d.start_program([mine])
    second = d.spawn([os.path.join(d.program_dir, "orvandel"), other], "second.log", cwd=d.dir)
    # The running copy asks about its own game first; No, and the other one opens.
    box = wait_until("the save question of the running copy", d.boxes)[0]
    d.focus(box)
    d.key("n")
    wait_until("the handed game to open", lambda: d.windows("^Orvandel - other game.ORV$"))
    try:
        rc = second.wait(timeout=STEP)
    except subprocess.TimeoutExpired:
        raise Fail("the second copy did not end after handing its game over")
    if rc != 0:
        raise Fail("the second copy ended with code %d" % rc)
    if d.windows("Error$"):
        raise Fail("the second copy showed a refusal")

    third = d.spawn([os.path.join(d.program_dir, "orvandel")], "third.log", cwd=d.dir)
    refusal = wait_until("the refusal of a copy without a file", lambda: d.windows("^Orvandel - Error$"))[0]
    d.focus(refusal)
    d.key("Return")
    try:
        third.wait(timeout=STEP)
    except subprocess.TimeoutExpired:
        raise Fail("the copy without a file did not end after its refusal")
    d.close(["n"])
    return "a second copy's saved game opened in the running copy; one without a file was refused"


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
    for check in (dialogs_centred, startup_box_centred, read_only_game_and_close, handed_game):
        d = Desktop(binary)
        try:
            d.start_display()
            done.append(check(d))
        except Fail as e:
            d.screenshot(check.__name__)
            print("FAILED %s: %s (after %.1f s)" % (check.__name__, e, time.monotonic() - started))
            return 1
        finally:
            d.remove()
    print("passed: %s; %.1f s in all" % ("; ".join(done), time.monotonic() - started))
    return 0


if __name__ == "__main__":
    sys.exit(main())
