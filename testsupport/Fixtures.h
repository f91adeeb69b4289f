#pragma once

// Positions drawn as text, the one reader of the fixtures that every test and
// benchmark uses. Plain C++, no Qt.
//
// A fixture is one line per row, top row first, one character per column: 'B' blue,
// 'R' red, '.' free. "B.R\n.B.\n..." is a 3 x 3 field with blue at (1, 1) and (2, 2).
// The lower-case 'b', 'r' and ',' are the same lands with their fill mark cleared, as
// while a capture is under way. Empty lines, blanks and carriage returns are left
// out, so that a fixture may be indented; a row shorter than the first is filled up
// with free lands, and a longer one is a fault of the fixture.

#include <string>
#include <string_view>
#include <vector>

namespace fixtures {

// The rows of a fixture as written, without empty lines, blanks and carriage returns.
std::vector<std::string> rowsOf(std::string_view text);

// Installs a fixture on a clean game state (a game of two players): the cells, the
// ring, the counts from the cells, the marks at rest but for the lower-case lands. Throws
// std::invalid_argument for a row longer than the first or a field beyond the grid.
void setPosition(std::string_view text, bool blueToMove = true);

// After the field's cells are written: the ring, the counts from the cells, the side
// to move, a game against the computer, the marks at rest.
void finishPosition(int cols, int rows, bool blueToMove);

// The field of the game in progress as a fixture, rows joined by '\n' ('0' for no
// land, '?' for a code that is no land at all).
std::string positionText();

// A fixture as positionText writes it: no empty lines, blanks or carriage returns.
std::string normalised(std::string_view text);

}  // namespace fixtures
