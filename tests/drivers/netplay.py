#!/usr/bin/python3
"""Network play between two real copies of Orvandel, each on a host of its own (a
network namespace with its own X display), driven only through their windows:
keys, and the mouse where no key reaches.

  netplay.py PROGRAM handover     hand-over, moves with a capture, the reminder, a
                                  disconnect from the side in control
  netplay.py PROGRAM waitdisconnect
                                  a disconnect from the waiting side
  netplay.py PROGRAM finish       a small game played to its end over the network
  netplay.py PROGRAM stopped      the partner is stopped (SIGSTOP) for 40 s while
                                  a move is sent to it: the send fails, the move is
                                  taken back, and the partner, running again, does
                                  not take it; one game, one copy in control
  netplay.py PROGRAM soak [MOVES] random moves on a 64 x 64 field (default 1000)

Exit code 0 when every check held, 1 on a failure, 77 when it cannot run here.
"""

import os
import random
import signal
import sys
import time

from drivers.hosts import Fail, STEP, run_scenario, wait_held, wait_until
from drivers.orvrecord import BLUE, RED, Game


class Match:
    """Copy A opens the game file; copy B starts with its default game and takes over."""

    def __init__(self, lab, game):
        self.lab, self.a, self.b = lab, lab.a, lab.b
        self.model = game
        self.path = os.path.join(self.a.dir, "GAME.ORV")
        game.save(self.path)
        self.cursor = {}  # where each copy's current cell is, when known
        self.moves = 0

    def start(self):
        self.a.start_program([self.path])
        self.b.start_program()
        for h in (self.a, self.b):
            if h.boxes():
                raise Fail("host %s shows a message box at start" % h.name)

    def hand_over(self):
        """B takes over, A hands over to B's address; then B has the control."""
        a, b = self.a, self.b
        b.focus(b.main_window)
        b.menu("n", "t")
        wait_until("the wait of the take-over on B", b.waiting)
        a.focus(a.main_window)
        a.menu("n", "h")
        dialog = wait_until("the remote computer dialog on A", lambda: a.windows("^Hand over control$"))
        a.focus(dialog[0])
        a.key("Tab", "Tab")  # OK, Cancel, then the combo box
        a.type(b.address)
        a.key("Return")
        wait_held("B to have the control", lambda: not b.waiting() and a.waiting(), timeout=2 * STEP)
        self.check_no_boxes()
        self.in_control = b

    def other(self, h):
        return self.b if h is self.a else self.a

    def check_no_boxes(self):
        for h in (self.a, self.b):
            if h.boxes():
                raise Fail("host %s shows an unexpected message box" % h.name)

    def walk(self, h, c, r):
        """The keys that move h's current cell to field land (c, r)."""
        keys = []
        at = self.cursor.get(h.name)
        if at is None or self.moves % 50 == 0:
            keys.append("ctrl+Home")  # now and then from a known place again
            at = (1, 1)
        dc, dr = c - at[0], r - at[1]
        if abs(dc) > c - 1:
            keys.append("Home")
            dc = c - 1
        keys += ["Right" if dc > 0 else "Left"] * abs(dc)
        keys += ["Down" if dr > 0 else "Up"] * abs(dr)
        self.cursor[h.name] = (c, r)
        return keys

    def play(self, c, r, ends=False):
        """The copy in control plays (c, r); the control passes to the partner."""
        h, o = self.in_control, self.other(self.in_control)
        if self.model.cell(c, r) != 3:
            raise Fail("the driver chose a land that is not free: %d,%d" % (c, r))
        captured = self.model.play(c, r)
        h.focus(h.main_window)
        keys = self.walk(h, c, r) + ["space"]
        h.xdo(["key", "--delay", "4"] + keys)
        self.moves += 1
        if ends:
            return captured
        wait_until("move %d (%d,%d) from %s to reach %s" % (self.moves, c, r, h.name, o.name),
                   lambda: not o.waiting() and h.waiting(), timeout=STEP)
        self.in_control = o
        return captured

    def close_and_compare(self):
        """F10 on both (A answers its save question with No), then both default games
        must equal the driver's own game."""
        self.a.close(answers=["n"])
        self.b.close()
        games = {h.name: Game.load(h.default_game()) for h in (self.a, self.b)}
        diff = games["A"].differences(games["B"])
        if diff:
            raise Fail("the two copies' games differ: " + "; ".join(diff))
        diff = self.model.differences(games["A"])
        if diff:
            raise Fail("the copies' game is not the one played: " + "; ".join(diff))
        return games["A"]


def wait_button(h, which):
    """Clicks a button of h's wait dialog: "Disconnect" stands at its lower left,
    "Remind" right of the countdown, left of the small "-" at the lower right."""
    wait = h.windows("^Wait$")[0]
    geo = h.xdo(["getwindowgeometry", "--shell", wait]).stdout
    size = dict(line.split("=") for line in geo.split() if "=" in line)
    w, hgt = int(size["WIDTH"]), int(size["HEIGHT"])
    x = 50 if which == "Disconnect" else w - 14 - 26 - 8 - 50
    h.click_button(wait, x, hgt - 27)


def game_10x8():
    # Blue surrounds a red land on three sides; blue at (5,5) completes the ring.
    return Game.new(10, 8, {(4, 4): BLUE, (6, 4): BLUE, (5, 3): BLUE, (5, 4): RED, (8, 6): RED, (8, 7): RED})


def handover(lab):
    m = Match(lab, game_10x8())
    m.start()
    m.hand_over()
    m.play(2, 2)  # B, blue
    m.play(9, 2)  # A, red
    captured = m.play(5, 5)  # B, blue: takes the red land (5,4)
    if captured != 1 or m.model.cell(5, 4) != BLUE or (m.model.blue, m.model.red) != (6, 3):
        raise Fail("the driver's capture went wrong")
    m.play(9, 7)  # A, red
    # The reminder from the waiting copy A: B beeps, nothing else.
    a, b = m.a, m.b
    wait_button(a, "Remind")
    time.sleep(1.0)
    m.check_no_boxes()
    if not a.waiting() or b.waiting():
        raise Fail("the reminder changed who has the control")
    m.play(3, 7)  # B, blue: the game goes on after the reminder
    # A has the control and disconnects from the Network menu: B, waiting, loses the connection.
    a.focus(a.main_window)
    a.menu("n", "d")
    b.wait_box("the lost-connection box")
    if a.boxes():
        raise Fail("the disconnecting copy shows a box")
    b.answer_box("Return")
    wait_until("both idle", lambda: not a.waiting() and not b.waiting())
    time.sleep(0.5)
    m.check_no_boxes()
    g = m.close_and_compare()
    if (g.blue, g.red, g.free) != (7, 4, 69):
        raise Fail("counts at the end are %d/%d/%d, not 7/4/69" % (g.blue, g.red, g.free))
    return "hand-over and %d moves with a capture, the reminder, a disconnect from the side in control" % m.moves


def waitdisconnect(lab):
    m = Match(lab, game_10x8())
    m.start()
    m.hand_over()
    m.play(2, 2)  # B
    m.play(9, 2)  # A
    m.play(3, 3)  # B; now A has the control and B waits
    a, b = m.a, m.b
    if m.in_control is not a:
        raise Fail("the driver lost count of the turns")
    wait_button(b, "Disconnect")
    a.wait_box("the lost-connection box on the copy in control")
    if b.boxes():
        raise Fail("the disconnecting copy shows a box")
    a.answer_box("Return")
    wait_until("both idle", lambda: not a.waiting() and not b.waiting())
    time.sleep(0.5)
    m.check_no_boxes()
    m.close_and_compare()
    return "hand-over, %d moves, a disconnect from the waiting side" % m.moves


def finish(lab):
    # A 5 x 5 field with three free lands: the game ends with B's second move.
    lands = {}
    for c in range(1, 6):
        for r in range(1, 6):
            lands[(c, r)] = BLUE if (c + r) % 2 else RED
    for free in ((1, 1), (5, 1), (1, 5)):
        del lands[free]
    g = Game.new(5, 5, lands)
    m = Match(lab, g)
    m.start()
    m.hand_over()
    a, b = m.a, m.b
    m.play(1, 1)  # B
    m.play(5, 1)  # A
    m.play(1, 5, ends=True)  # B: the last free land
    if m.model.winner() is None:
        raise Fail("the driver's game has no winner")
    # The winner's message on B, then, once the move has arrived, on A.
    b.answer_box("Return")
    a.answer_box("Return")
    wait_until("both idle", lambda: not a.waiting() and not b.waiting())
    time.sleep(0.5)
    m.check_no_boxes()
    # The network menu's first item works again on both.
    for h in (a, b):
        h.focus(h.main_window)
        h.menu("n", "h")
        dialog = wait_until("the remote computer dialog on " + h.name, lambda: h.windows("^Hand over control$"))
        h.focus(dialog[0])
        h.key("Escape")
        wait_until("the remote computer dialog to close on " + h.name, lambda: not h.windows("^Hand over control$"))
    got = m.close_and_compare()
    if got.free != 0:
        raise Fail("the game is not over: %d free lands" % got.free)
    return "a 5 x 5 game played to its end (%s wins %d:%d)" % (m.model.winner(), got.blue, got.red)


def stopped(lab):
    m = Match(lab, game_10x8())
    m.start()
    m.hand_over()
    m.play(2, 2)  # B
    m.play(9, 2)  # A; now B has the control
    a, b = m.a, m.b
    # A stops running while B sends its move, for longer than B waits for an
    # acknowledgement; the frame reaches A's system all the same.
    os.kill(a.program.pid, signal.SIGSTOP)
    stop = time.monotonic()
    try:
        b.focus(b.main_window)
        b.xdo(["key", "--delay", "4"] + m.walk(b, 5, 5) + ["space"])
        b.wait_box("the error of the move that did not arrive", timeout=45)
        gave_up = time.monotonic() - stop
        b.answer_box("Return")
        time.sleep(max(0.0, 40.0 - (time.monotonic() - stop)))
    finally:
        os.kill(a.program.pid, signal.SIGCONT)
    time.sleep(3.0)  # A reads what came meanwhile
    # Exactly one in control: B, which has taken its move back; A still waits.
    if not a.waiting():
        raise Fail("A, running again, took the control")
    if b.waiting():
        raise Fail("B waits, though its move did not arrive")
    m.check_no_boxes()
    # The same game on both: B plays its move again, and the game goes on.
    m.play(5, 5)  # B, blue: takes the red land (5,4)
    m.play(9, 7)  # A
    m.play(3, 7)  # B
    end_network_game(m)
    g = m.close_and_compare()
    return ("A stopped for 40 s during B's move: B gave up after %.1f s and took the move back, A ran on "
            "waiting; then 3 moves, the same game on both (%d/%d/%d)" % (gave_up, g.blue, g.red, g.free))


def end_network_game(m):
    """The copy in control disconnects from its menu; the partner sees the notice."""
    h, o = m.in_control, m.other(m.in_control)
    h.focus(h.main_window)
    h.menu("n", "d")
    o.answer_box("Return")
    wait_until("both idle", lambda: not m.a.waiting() and not m.b.waiting())


def soak(lab, moves):
    rnd = random.Random(int(os.environ.get("ORV_E2E_SEED", "7773")))
    g = Game.new(64, 64, {(32, 32): BLUE, (33, 33): BLUE, (33, 32): RED, (32, 33): RED})
    g.large_cells = 0
    m = Match(lab, g)
    m.start()
    m.hand_over()
    started = time.monotonic()
    captures = 0
    while m.moves < moves:
        free = m.model.free_lands()
        at = m.cursor.get(m.in_control.name, (1, 1))
        near = [p for p in free if abs(p[0] - at[0]) + abs(p[1] - at[1]) <= 10] or free
        # A few random candidates near the cursor; one that captures is preferred,
        # so that the copies' capture rules are exercised, not only the claims.
        candidates = rnd.sample(near, min(6, len(near)))
        if rnd.random() < 0.5:
            candidates += _hunting(m.model, rnd)
        c, r = max(candidates, key=lambda p: _captures(m.model, p))
        last = m.model.free == 1 or (len(free) <= 8 and _ends(m.model, c, r))
        captures += m.play(c, r, ends=last) > 0
        if last:
            if m.model.winner():  # the winner's message, on the mover's copy first
                m.in_control.answer_box("Return")
                m.other(m.in_control).answer_box("Return")
            wait_until("both idle", lambda: not m.a.waiting() and not m.b.waiting())
            break
    elapsed = time.monotonic() - started
    if m.model.free:
        # The copy in control ends the network game from its menu; the partner sees the notice.
        h = m.in_control
        h.focus(h.main_window)
        h.menu("n", "d")
        m.other(h).answer_box("Return")
        wait_until("both idle", lambda: not m.a.waiting() and not m.b.waiting())
    m.close_and_compare()
    return "soak: %d moves (%d with a capture) on 64 x 64 in %.0f s, %.1f moves/s; %d lands still free" % (
        m.moves, captures, elapsed, m.moves / elapsed, m.model.free)


def _hunting(model, rnd):
    """Free lands next to the enemy lands that the side to move has most nearly
    surrounded: moves that soon close a ring."""
    own = BLUE if model.blue_to_move else RED
    best, out = 0, []
    for c in range(2, model.cols):
        for r in range(2, model.rows):
            if model.cell(c, r) not in (own, 3) and model.cell(c, r) != 0:
                around = [(c - 1, r), (c + 1, r), (c, r - 1), (c, r + 1)]
                n = sum(model.cell(*p) == own for p in around)
                free = [p for p in around if model.cell(*p) == 3]
                if free and n >= best:
                    if n > best:
                        best, out = n, []
                    out += free
    return rnd.sample(out, min(3, len(out)))


def _captures(model, p):
    trial = Game.from_bytes(model.to_bytes())
    return trial.play(*p)


def _ends(model, c, r):
    trial = Game.from_bytes(model.to_bytes())
    trial.play(c, r)
    return trial.free == 0


def main():
    if len(sys.argv) < 3:
        print(__doc__)
        return 2
    binary, what = sys.argv[1], sys.argv[2]
    scenarios = {"handover": handover, "waitdisconnect": waitdisconnect, "finish": finish, "stopped": stopped}
    if what not in scenarios and what != "soak":
        print("unknown scenario " + what)
        return 2
    if what == "soak":
        moves = int(sys.argv[3]) if len(sys.argv) > 3 else 1000
        return run_scenario(binary, what, lambda lab: soak(lab, moves))
    return run_scenario(binary, what, scenarios[what])


if __name__ == "__main__":
    sys.exit(main())
