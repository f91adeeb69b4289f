#!/usr/bin/python3
"""Network play with a stranger on the same network: two real copies of Orvandel on
hosts A and B, and a third host S whose scripts (stranger.py) do what any computer
of the network can do to them.

  hostile.py PROGRAM siege     idle and slow connections from S to both copies
                               while they hand a game over and play; every move
                               must still arrive in time
  hostile.py PROGRAM request   a hand-over request from S that names an address
                               where nothing answers, while B waits to take a game
                               over: B connects nowhere, and Disconnect ends the
                               wait at once; then A and B play as usual
  hostile.py PROGRAM flood     B's send to S stalls (S never acknowledges); S
                               floods B with frames of 9999 bytes meanwhile, and
                               B's memory is measured
  hostile.py PROGRAM replies   while B waits to take a game over, S sends requests
                               that name its own address and never acknowledges
                               the replies, once, then in a burst and every 5 s:
                               Disconnect ends each wait at once; then A and B play
  hostile.py PROGRAM places    40 addresses of S hold 4 slow connections each on
                               B before and during three hand-overs from A, each
                               of which must take 2 s at most

Exit code 0 when every check held, 1 on a failure, 77 when it cannot run here.
"""

import json
import statistics
import sys
import time

from drivers.hosts import Fail, STEP, run, run_scenario, wait_held, wait_until
from drivers.netplay import Match, end_network_game, game_10x8, wait_button

MOVE_IN_TIME = 3.0  # seconds a move may take to reach the partner, keys included
DISCONNECT_IN_TIME = 0.5  # seconds from the click on "Disconnect" to the end of the wait
HANDOVER_IN_TIME = 2.0  # seconds from OK on the handing-over copy to the control on the other


def figures(host, log):
    """The JSON line a stranger script printed last."""
    lines = [l for l in host.log(log).splitlines() if l.startswith("{")]
    if not lines:
        raise Fail("the stranger's %s printed no figures: %s" % (log, host.log(log)[-400:]))
    return json.loads(lines[-1])


def started(host, log):
    wait_until("the stranger's %s to start" % log, lambda: "ready" in host.log(log))


def ended(proc, what, timeout=STEP):
    try:
        proc.wait(timeout=timeout)
    except Exception:
        raise Fail(what + " did not end")


def rss_mb(host):
    with open("/proc/%d/status" % host.program.pid) as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024.0
    raise Fail("no memory figure for the program of host " + host.name)


def listen_drops(host):
    """Connection attempts that host's system dropped at a full listening queue."""
    out = run(host.in_ns(["cat", "/proc/net/netstat"])).stdout.splitlines()
    for names, values in zip(out[::2], out[1::2]):
        if names.startswith("TcpExt:"):
            return int(dict(zip(names.split()[1:], values.split()[1:]))["ListenOverflows"])
    raise Fail("no TcpExt figures in host " + host.name)


def siege(lab):
    m = Match(lab, game_10x8())
    m.start()
    a, b, s = m.a, m.b, lab.s
    seconds = 45
    sieges = [s.script(["siege", h.address, str(seconds), "100", "200"], "siege-%s.log" % h.name) for h in (a, b)]
    for h in (a, b):
        started(s, "siege-%s.log" % h.name)
    time.sleep(2.0)  # the siege holds its places by now
    t = time.monotonic()
    m.hand_over()
    handover = time.monotonic() - t
    times = []
    moves = [(2, 2), (9, 2), (5, 5), (9, 7), (3, 7), (8, 2), (2, 7), (7, 7), (3, 2), (6, 2)]
    for c, r in moves:
        t = time.monotonic()
        m.play(c, r)
        times.append(time.monotonic() - t)
        time.sleep(0.5)  # strangers keep at it between the moves
    late = [round(x, 2) for x in times if x > MOVE_IN_TIME]
    if late:
        raise Fail("moves took too long under the siege: %s" % late)
    for p in sieges:
        ended(p, "the siege", timeout=seconds + STEP)
    seen = {h.name: figures(s, "siege-%s.log" % h.name) for h in (a, b)}
    for name, f in seen.items():
        if f["most_open_after_1s"] > 4:
            raise Fail("host %s served %d of the stranger's connections at once" % (name, f["most_open_after_1s"]))
        if f["acknowledged"]:
            raise Fail("host %s acknowledged a frame the stranger never finished" % name)
    end_network_game(m)
    m.close_and_compare()
    return ("siege of 100 idle and 200 slow connections on each copy (%s); hand-over in %.2f s, %d moves, "
            "each %.2f s at most (median %.2f s)" % (
                "; ".join("%s: %d opened, %d closed at once, at most %d held" % (
                    n, f["opened"], f["closed_at_once"], f["most_open_after_1s"]) for n, f in sorted(seen.items())),
                handover, len(times), max(times), statistics.median(times)))


def request(lab):
    m = Match(lab, game_10x8())
    m.start()
    b, s = m.b, lab.s
    hole = s.script(["blackhole", s.second, "60"], "blackhole.log")
    started(s, "blackhole.log")
    drops = listen_drops(s)
    b.focus(b.main_window)
    b.menu("n", "t")
    wait_until("the wait of the take-over on B", b.waiting)
    p = s.script(["request", b.address, "p" + s.second], "request.log")
    ended(p, "the stranger's request")
    if not figures(s, "request.log")["acknowledged"]:
        raise Fail("B did not acknowledge the stranger's request")
    time.sleep(0.5)  # B has handled it by now
    t = time.monotonic()
    wait_button(b, "Disconnect")
    wait_until("B's wait to end", lambda: not b.waiting(), timeout=STEP)
    took = time.monotonic() - t
    if took > 1.5:
        raise Fail("Disconnect took %.1f s to end the wait" % took)
    attempts = listen_drops(s) - drops
    if attempts:
        raise Fail("B tried %d times to connect to the address the stranger named" % attempts)
    m.check_no_boxes()
    # The real partner is served as before.
    m.hand_over()
    m.play(2, 2)
    m.play(9, 2)
    hole.terminate()
    end_network_game(m)
    m.close_and_compare()
    return "a stranger's request naming %s: no connection attempt, Disconnect ended the wait in %.2f s; " \
           "then a hand-over and 2 moves" % (s.second, took)


def flood(lab):
    b, s = lab.b, lab.s
    # The sanitizer keeps freed memory aside for a while; a small quarantine lets
    # the figures show what the program holds.
    b.extra_env = {"ASAN_OPTIONS": "detect_leaks=0:abort_on_error=0:quarantine_size_mb=8"}
    b.start_program()
    time.sleep(1.0)
    before = rss_mb(b)
    sink = s.script(["sink", s.address, "60"], "sink.log")
    started(s, "sink.log")
    # B hands over to S, which takes the request and never acknowledges it: B's send
    # waits for its acknowledgement, up to its bound.
    b.focus(b.main_window)
    b.menu("n", "h")
    dialog = wait_until("the remote computer dialog on B", lambda: b.windows("^Hand over control$"))
    b.focus(dialog[0])
    b.key("Tab", "Tab")
    b.type(s.address)
    b.key("Return")
    wait_until("B's request to reach S", lambda: "got a message" in s.log("sink.log"))
    seconds = 20
    fl = s.script(["flood", b.address, str(seconds)], "flood.log")
    started(s, "flood.log")
    peak = before
    end = time.monotonic() + seconds + 2
    while time.monotonic() < end:
        peak = max(peak, rss_mb(b))
        time.sleep(0.25)
    ended(fl, "the flood")
    f = figures(s, "flood.log")
    # The send gives up once its bound has passed: its error is shown.
    b.wait_box("the error of the stalled send", timeout=40)
    b.answer_box("Return")
    after = rss_mb(b)
    if b.waiting():
        raise Fail("a wait opened after the failed send")
    sink.terminate()
    b.close()
    growth = peak - before
    if growth > 40:
        raise Fail("B's memory grew by %.0f MB during the flood (%.0f to %.0f MB)" % (growth, before, peak))
    if f["acknowledged"] > 200:
        raise Fail("B acknowledged %d frames during its stalled send" % f["acknowledged"])
    return ("flood of %d frames of 9999 bytes in %d s during a stalled send: %d acknowledged, %d refused; "
            "B's memory %.0f MB before, %.0f MB at most, %.0f MB after" % (
                f["sent"], seconds, f["acknowledged"], f["refused"], before, peak, after))


def timed_disconnect(h):
    """Clicks "Disconnect" on h's wait dialog; the seconds from the click to the end
    of the wait."""
    wait_button(h, "Disconnect")
    t = time.monotonic()
    wait_until("the wait to end on " + h.name, lambda: not h.waiting(), timeout=STEP, every=0.01)
    return time.monotonic() - t


def replies_to_stranger(s):
    return s.log("sink.log").count("got a message")


def replies(lab):
    m = Match(lab, game_10x8())
    m.start()
    b, s = m.b, lab.s
    sink = s.script(["sink", s.address, "200"], "sink.log")
    started(s, "sink.log")
    took = []
    # One request; a second after the reply has reached S (which never takes it),
    # the user ends the wait.
    b.focus(b.main_window)
    b.menu("n", "t")
    wait_until("the wait of the take-over on B", b.waiting)
    p = s.script(["request", b.address, "p" + s.address], "request.log")
    ended(p, "the stranger's request")
    wait_until("B's reply to reach S", lambda: replies_to_stranger(s) == 1)
    time.sleep(1.0)
    took.append(timed_disconnect(b))
    # A burst of 700 requests, then one every 5 s: one reply at a time, and the
    # requests that come meanwhile are dropped.
    b.focus(b.main_window)
    b.menu("n", "t")
    wait_until("the second wait of the take-over on B", b.waiting)
    many = s.script(["requests", b.address, s.address, "60", "5", "700"], "requests.log")
    wait_until("the burst", lambda: "burst sent" in s.log("requests.log"), timeout=40)
    time.sleep(6.0)  # a request of the repeated ones comes meanwhile
    answered = replies_to_stranger(s) - 1
    took.append(timed_disconnect(b))
    late = [round(x, 2) for x in took if x > DISCONNECT_IN_TIME]
    if late:
        raise Fail("Disconnect took too long to end the wait: %s s" % late)
    if answered != 1:
        raise Fail("B replied %d times to the burst and the repeated requests, not once" % answered)
    m.check_no_boxes()
    many.terminate()
    sink.terminate()
    # The real partner is served as before.
    m.hand_over()
    m.play(2, 2)
    m.play(9, 2)
    end_network_game(m)
    m.close_and_compare()
    return ("a stranger's requests naming its own address, replies never acknowledged: Disconnect ended the "
            "wait %.2f s after the click with one request and %.2f s after a burst of 700 and one every 5 s "
            "(%d reply to them); then a hand-over and 2 moves" % (took[0], took[1], answered))


def places(lab):
    m = Match(lab, game_10x8())
    m.start()
    a, b, s = m.a, m.b, lab.s
    first, count = 100, 40
    dev = lab.link + "s"
    for i in range(count):
        run(s.in_ns(["ip", "addr", "add", "10.213.77.%d/24" % (first + i), "dev", dev]))
    seconds = 75
    siege = s.script(["slowsiege", b.address, str(seconds), "10.213.77.%d" % first, str(count), "4", "4"],
                     "slowsiege.log")
    started(s, "slowsiege.log")
    time.sleep(6.0)  # the siege holds every place by now
    times = []
    for round_ in range(3):
        b.focus(b.main_window)
        b.menu("n", "t")
        wait_until("the wait of the take-over on B", b.waiting)
        a.focus(a.main_window)
        a.menu("n", "h")
        dialog = wait_until("the remote computer dialog on A", lambda: a.windows("^Hand over control$"))
        a.focus(dialog[0])
        if round_ == 0:
            a.key("Tab", "Tab")  # OK, Cancel, then the combo box
            a.type(b.address)
        # Later the dialog opens with the combo box as it was left: its focus, B's address.
        t = time.monotonic()
        a.key("Return")
        times.append(wait_held("B to have the control", lambda: not b.waiting() and a.waiting(), every=0.02) - t)
        m.check_no_boxes()
        m.in_control = b
        if round_ == 0:
            m.play(2, 2)
            m.play(9, 2)
        end_network_game(m)
    ended(siege, "the siege", timeout=seconds + STEP)
    f = figures(s, "slowsiege.log")
    # Every place was taken all along: B kept closing the siege's connections to
    # make room for the newcomers, and the siege kept opening them again.
    if f["opened"] < 3 * 4 * count:
        raise Fail("the siege opened only %d connections: B did not keep its places full" % f["opened"])
    slow = [round(x, 2) for x in times if x > HANDOVER_IN_TIME]
    if slow:
        raise Fail("hand-overs took too long under the siege: %s s" % slow)
    m.close_and_compare()
    return ("%d addresses x 4 slow connections on B (%d opened, %d closed by B within 1 s, %d later, at most %d "
            "held for 1 s or more): hand-overs in %s s" % (count, f["opened"], f["closed_at_once"], f["closed_later"],
                                                         f["most_held"], ", ".join("%.2f" % x for x in times)))


def main():
    if len(sys.argv) < 3:
        print(__doc__)
        return 2
    binary, what = sys.argv[1], sys.argv[2]
    scenarios = {"siege": siege, "request": request, "flood": flood, "replies": replies, "places": places}
    if what not in scenarios:
        print("unknown scenario " + what)
        return 2
    return run_scenario(binary, what, scenarios[what], stranger=True)


if __name__ == "__main__":
    sys.exit(main())
