#!/usr/bin/python3
"""What a stranger on the network can do to a copy of Orvandel, run inside the
stranger's own test host (a network namespace of the lab). It speaks only to the
addresses it is given, which are the lab's hosts, and every action ends by itself.

  stranger.py siege TARGET SECONDS IDLE SLOW
        keeps IDLE connections open that send nothing and SLOW connections that
        send a frame one byte a second, opening again whatever the target closes
  stranger.py slowsiege TARGET SECONDS FIRST COUNT EACH GAP
        from each of COUNT addresses FIRST, FIRST + 1, ... (the host's own), keeps
        EACH connections open that send a frame one byte every GAP seconds (never
        its last byte), opening again whatever the target closes
  stranger.py request TARGET TEXT      sends one message
  stranger.py requests TARGET OWN SECONDS GAP BURST
                                       from its address OWN, BURST hand-over
                                       requests naming OWN at once, then one every
                                       GAP seconds
  stranger.py flood TARGET SECONDS     frames of 9999 bytes, four at a time, as
                                       fast as the target takes them
  stranger.py sink ADDRESS SECONDS     listens on ADDRESS:7773, reads what comes
                                       and never acknowledges it
  stranger.py blackhole ADDRESS SECONDS
                                       listens on ADDRESS:7773 with a full queue,
                                       so that connection attempts go unanswered

Each prints "ready" once it has started and one line of JSON with its figures at
the end.
"""

import json
import selectors
import socket
import sys
import threading
import time

PORT = 7773
OPEN_RATE = 200  # new connections a second at most


def frame(text):
    return b"0001I" + b"%04d" % len(text) + text


def report(**figures):
    print(json.dumps(figures), flush=True)


def ready():
    print("ready", flush=True)


def siege(target, seconds, idle, slow):
    """Connections that hold a place in the target's listener, kept up for seconds."""
    sel = selectors.DefaultSelector()
    wire = frame(b"h0101")
    conns = {}  # socket -> [kind, opened at, bytes sent]
    figures = {"opened": 0, "closed_at_once": 0, "closed_later": 0, "most_open_after_1s": 0, "acknowledged": 0}
    want = {"idle": idle, "slow": slow}
    end = time.monotonic() + seconds
    last_open = time.monotonic()
    next_drip = time.monotonic()
    ready()
    while time.monotonic() < end:
        now = time.monotonic()
        # Open again, at a bounded rate, what the target closed.
        budget = int((now - last_open) * OPEN_RATE)
        if budget > 0:
            last_open = now
        for kind in ("idle", "slow"):
            have = sum(1 for c in conns.values() if c[0] == kind)
            for _ in range(min(budget, want[kind] - have)):
                s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
                s.setblocking(False)
                s.connect_ex((target, PORT))
                conns[s] = [kind, now, 0]
                sel.register(s, selectors.EVENT_READ)
                figures["opened"] += 1
                budget -= 1
        if now >= next_drip:
            next_drip = now + 1.0
            for s, c in list(conns.items()):
                if c[0] == "slow" and c[2] < len(wire) - 1:  # never the last byte
                    try:
                        c[2] += s.send(wire[c[2]:c[2] + 1])
                    except (BlockingIOError, OSError):
                        pass
        for key, _ in sel.select(timeout=0.05):
            s = key.fileobj
            try:
                data = s.recv(64)
            except BlockingIOError:
                continue
            except OSError:
                data = b""
            if data:
                figures["acknowledged"] += 1
            c = conns.pop(s)
            figures["closed_at_once" if time.monotonic() - c[1] < 1.0 else "closed_later"] += 1
            sel.unregister(s)
            s.close()
        held = sum(1 for c in conns.values() if time.monotonic() - c[1] >= 1.0)
        figures["most_open_after_1s"] = max(figures["most_open_after_1s"], held)
    for s in conns:
        s.close()
    report(**figures)


def slowsiege(target, seconds, first, count, each, gap):
    """Connections from many addresses of this host, each one sending a byte now
    and then, inside the target's bound of a silence: they hold places."""
    base = first.rsplit(".", 1)
    sources = ["%s.%d" % (base[0], int(base[1]) + i) for i in range(count)]
    sel = selectors.DefaultSelector()
    wire = frame(b"i" + b"x" * 9998)
    conns = {}  # socket -> [source, opened at, bytes sent, next byte due]
    figures = {"opened": 0, "closed_at_once": 0, "closed_later": 0, "most_held": 0, "acknowledged": 0}
    end = time.monotonic() + seconds
    last_open = time.monotonic()
    ready()
    while time.monotonic() < end:
        now = time.monotonic()
        budget = int((now - last_open) * OPEN_RATE)
        if budget > 0:
            last_open = now
        for src in sources:
            have = sum(1 for c in conns.values() if c[0] == src)
            for _ in range(min(budget, each - have)):
                s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
                s.bind((src, 0))
                s.setblocking(False)
                s.connect_ex((target, PORT))
                conns[s] = [src, now, 0, now + 0.2]
                sel.register(s, selectors.EVENT_READ)
                figures["opened"] += 1
                budget -= 1
        for s, c in list(conns.items()):
            if now >= c[3] and c[2] < len(wire) - 1:
                c[3] = now + gap
                try:
                    c[2] += s.send(wire[c[2]:c[2] + 1])
                except (BlockingIOError, OSError):
                    pass
        for key, _ in sel.select(timeout=0.05):
            s = key.fileobj
            try:
                data = s.recv(64)
            except BlockingIOError:
                continue
            except OSError:
                data = b""
            if data:
                figures["acknowledged"] += 1
            c = conns.pop(s)
            figures["closed_at_once" if time.monotonic() - c[1] < 1.0 else "closed_later"] += 1
            sel.unregister(s)
            s.close()
        held = sum(1 for c in conns.values() if time.monotonic() - c[1] >= 1.0)
        figures["most_held"] = max(figures["most_held"], held)
    for s in conns:
        s.close()
    report(**figures)


def requests(target, own, seconds, gap, burst):
    """Hand-over requests that name this host's own address, as a copy would."""
    counts = {"sent": 0, "acknowledged": 0}

    def one():
        got = b""
        try:
            s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
            s.bind((own, 0))
            s.settimeout(2)
            s.connect((target, PORT))
            s.sendall(frame(b"p" + own.encode()))
            while len(got) < 16:
                part = s.recv(16 - len(got))
                if not part:
                    break
                got += part
            s.close()
        except OSError:
            pass
        counts["sent"] += 1
        counts["acknowledged"] += len(got) == 16

    ready()
    end = time.monotonic() + seconds
    for _ in range(burst):
        one()
    print("burst sent", flush=True)
    while time.monotonic() < end:
        one()
        time.sleep(gap)
    report(**counts)


def request(target, text):
    s = socket.create_connection((target, PORT), timeout=5)
    s.sendall(frame(text.encode("latin-1")))
    got = b""
    try:
        while len(got) < 16:
            part = s.recv(16 - len(got))
            if not part:
                break
            got += part
    except socket.timeout:
        pass
    s.close()
    report(acknowledged=len(got) == 16)


def flood(target, seconds):
    wire = frame(b"i" + b"x" * 9998)
    counts = {"sent": 0, "acknowledged": 0, "refused": 0}
    lock = threading.Lock()
    end = time.monotonic() + seconds

    def worker():
        while time.monotonic() < end:
            ok = False
            try:
                s = socket.create_connection((target, PORT), timeout=2)
                s.sendall(wire)
                got = b""
                while len(got) < 16:
                    part = s.recv(16 - len(got))
                    if not part:
                        break
                    got += part
                ok = len(got) == 16
                s.close()
            except OSError:
                pass
            with lock:
                counts["sent"] += 1
                counts["acknowledged" if ok else "refused"] += 1
            if not ok:
                time.sleep(0.001)

    ready()
    threads = [threading.Thread(target=worker) for _ in range(4)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    report(**counts)


def sink(address, seconds):
    srv = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    srv.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    srv.bind((address, PORT))
    srv.listen(8)
    srv.settimeout(0.1)
    held, texts = [], 0
    end = time.monotonic() + seconds
    ready()
    while time.monotonic() < end:
        try:
            c, _ = srv.accept()
            c.settimeout(0.5)
            try:
                if c.recv(65536):
                    texts += 1
                    print("got a message", flush=True)
            except socket.timeout:
                pass
            held.append(c)
        except socket.timeout:
            pass
    for c in held:
        c.close()
    srv.close()
    report(connections=len(held), messages=texts)


def blackhole(address, seconds):
    srv = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    srv.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    srv.bind((address, PORT))
    srv.listen(0)
    # One connection fills a queue of none; the system drops every later attempt.
    filler = socket.create_connection((address, PORT), timeout=2)
    time.sleep(0.2)
    ready()
    time.sleep(seconds)
    filler.close()
    srv.close()
    report(done=True)


def main():
    what, args = sys.argv[1], sys.argv[2:]
    if what == "siege":
        siege(args[0], float(args[1]), int(args[2]), int(args[3]))
    elif what == "slowsiege":
        slowsiege(args[0], float(args[1]), args[2], int(args[3]), int(args[4]), float(args[5]))
    elif what == "request":
        request(args[0], args[1])
    elif what == "requests":
        requests(args[0], args[1], float(args[2]), float(args[3]), int(args[4]))
    elif what == "flood":
        flood(args[0], float(args[1]))
    elif what == "sink":
        sink(args[0], float(args[1]))
    elif what == "blackhole":
        blackhole(args[0], float(args[1]))
    else:
        print(__doc__)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main())
