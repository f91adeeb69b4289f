"""The saved-game record of Orvandel and the rules of a move, for the network drivers.

A record is 65592 bytes, little-endian: Cells[256][256] column-major (c * 256 + r;
0 ring, 1 blue, 2 red, 3 free), BlueName and RedName (length byte + 20 bytes
cp1251), SoundOn, RussianUI, BlueToMove, LargeCells, GameType, ColCount, RowCount,
a filler byte, then BlueLands, RedLands, FreeLands as unsigned 16-bit numbers.
"""

import struct

RECORD_SIZE = 65592
NO_LAND, BLUE, RED, FREE = 0, 1, 2, 3
_TAIL = struct.Struct("<21s21sBBBBBBBBHHH")
assert 65536 + _TAIL.size == RECORD_SIZE


def _name(raw):
    return raw[1:1 + min(raw[0], 20)]


def _raw_name(name):
    name = name[:20]
    return bytes([len(name)]) + name.ljust(20, b"\0")


class Game:
    def __init__(self):
        self.cells = bytearray(65536)
        self.blue_name = b""
        self.red_name = b""
        self.sound_on = 0
        self.russian_ui = 0
        self.blue_to_move = 1
        self.large_cells = 1
        self.game_type = 0
        self.cols = 0
        self.rows = 0
        self.blue = self.red = self.free = 0

    # ---- making and reading records ----

    @classmethod
    def new(cls, cols, rows, lands, blue_name=b"Anna", red_name=b"Boris", blue_to_move=1):
        """A game of cols x rows free lands with lands = {(c, r): BLUE or RED}."""
        g = cls()
        g.cols, g.rows = cols, rows
        g.blue_name, g.red_name = blue_name, red_name
        g.blue_to_move = blue_to_move
        for c in range(1, cols + 1):
            for r in range(1, rows + 1):
                g.cells[c * 256 + r] = lands.get((c, r), FREE)
        g.recount()
        return g

    def recount(self):
        n = [0, 0, 0, 0]
        for c in range(1, self.cols + 1):
            for r in range(1, self.rows + 1):
                n[self.cells[c * 256 + r]] += 1
        self.blue, self.red, self.free = n[BLUE], n[RED], n[FREE]

    @classmethod
    def from_bytes(cls, data):
        if len(data) != RECORD_SIZE:
            raise ValueError("a saved game has %d bytes, this one %d" % (RECORD_SIZE, len(data)))
        g = cls()
        g.cells = bytearray(data[:65536])
        (bn, rn, g.sound_on, g.russian_ui, g.blue_to_move, g.large_cells, g.game_type, g.cols, g.rows, _f,
         g.blue, g.red, g.free) = _TAIL.unpack(data[65536:])
        g.blue_name, g.red_name = _name(bn), _name(rn)
        return g

    @classmethod
    def load(cls, path):
        with open(path, "rb") as f:
            return cls.from_bytes(f.read())

    def to_bytes(self):
        return bytes(self.cells) + _TAIL.pack(_raw_name(self.blue_name), _raw_name(self.red_name), self.sound_on,
                                              self.russian_ui, self.blue_to_move, self.large_cells, self.game_type,
                                              self.cols, self.rows, 0, self.blue, self.red, self.free)

    def save(self, path):
        with open(path, "wb") as f:
            f.write(self.to_bytes())

    def cell(self, c, r):
        return self.cells[c * 256 + r]

    def free_lands(self):
        return [(c, r) for c in range(1, self.cols + 1) for r in range(1, self.rows + 1)
                if self.cells[c * 256 + r] == FREE]

    # ---- comparing two copies' games ----

    def differences(self, other):
        """What differs between two games in what both copies share; empty when equal."""
        out = []
        if (self.cols, self.rows) != (other.cols, other.rows):
            return ["size %dx%d against %dx%d" % (self.cols, self.rows, other.cols, other.rows)]
        for c in range(256):
            for r in range(self.rows + 2):
                if self.cells[c * 256 + r] != other.cells[c * 256 + r]:
                    out.append("cell %d,%d: %d against %d" % (c, r, self.cells[c * 256 + r], other.cells[c * 256 + r]))
        for what in ("blue", "red", "free", "blue_to_move", "blue_name", "red_name"):
            if getattr(self, what) != getattr(other, what):
                out.append("%s: %r against %r" % (what, getattr(self, what), getattr(other, what)))
        return out[:10]

    # ---- the rules ----

    def play(self, c, r):
        """Plays the free land (c, r) for the side to move, with the capture of every
        enclosed pocket that holds an enemy land. Returns the number captured."""
        assert self.cells[c * 256 + r] == FREE, (c, r)
        mover = BLUE if self.blue_to_move else RED
        enemy = RED if mover == BLUE else BLUE
        cells, cols, rows = self.cells, self.cols, self.rows
        cells[c * 256 + r] = mover
        self.free -= 1
        if mover == BLUE:
            self.blue += 1
        else:
            self.red += 1
        # The open area: lands that are not the mover's and reach the edge in
        # steps up, down, left or right over such lands.
        open_ = bytearray(65536)
        stack = []
        for x in range(1, cols + 1):
            stack += [(x, 1), (x, rows)]
        for y in range(1, rows + 1):
            stack += [(1, y), (cols, y)]
        while stack:
            x, y = stack.pop()
            i = x * 256 + y
            if open_[i] or cells[i] == mover:
                continue
            open_[i] = 1
            for nx, ny in ((x - 1, y), (x + 1, y), (x, y - 1), (x, y + 1)):
                if 1 <= nx <= cols and 1 <= ny <= rows:
                    stack.append((nx, ny))
        # Enclosed lands touching one another, even at a corner, are one pocket;
        # a pocket with an enemy land in it passes whole to the mover.
        seen = bytearray(65536)
        captured = 0
        for x in range(2, cols):
            for y in range(2, rows):
                i = x * 256 + y
                if seen[i] or open_[i] or cells[i] == mover:
                    continue
                pocket, stack, has_enemy = [], [(x, y)], False
                seen[i] = 1
                while stack:
                    px, py = stack.pop()
                    pocket.append(px * 256 + py)
                    has_enemy |= cells[px * 256 + py] == enemy
                    for dx in (-1, 0, 1):
                        for dy in (-1, 0, 1):
                            nx, ny = px + dx, py + dy
                            j = nx * 256 + ny
                            if 1 <= nx <= cols and 1 <= ny <= rows and not seen[j] and not open_[j] \
                                    and cells[j] != mover:
                                seen[j] = 1
                                stack.append((nx, ny))
                if has_enemy:
                    for j in pocket:
                        if cells[j] == enemy:
                            if enemy == BLUE:
                                self.blue -= 1
                            else:
                                self.red -= 1
                        else:
                            self.free -= 1
                        cells[j] = mover
                        if mover == BLUE:
                            self.blue += 1
                        else:
                            self.red += 1
                        captured += 1
        self.blue_to_move ^= 1
        return captured

    def winner(self):
        """'blue', 'red' or None (equal) once no land is free."""
        if self.red > self.blue:
            return "red"
        if self.blue > self.red:
            return "blue"
        return None
