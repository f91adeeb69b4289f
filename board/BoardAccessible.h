#pragma once

// The board for screen readers, through Qt's accessibility (AT-SPI on Linux): the
// grid is a table named "Field" of rows and columns of cells; the current cell,
// under the dotted frame, is the focused cell, read as its column, row and owner
// ("Column 4, row 3: blue"), and read again when a move or a capture changes it.
// The panels of the status bar are named by what they show ("Blue lands: 3").
// Texts in the language of the moment.

#include <QtCore/QString>

class TStringGrid;

namespace BoardAccessible {

// The text of field land (c, r) as a screen reader reads it.
QString CellText(int c, int r);

// What the grid tells screen readers (who are told only when one listens).
// The current cell moved, or the grid took the keyboard focus.
void CurrentMoved(TStringGrid* grid);
// Cells are about to be repainted: the current cell is read again when its owner
// changed.
void CellsChanged(TStringGrid* grid);
// The whole grid changed (a new game, a load, another size).
void GridReset(TStringGrid* grid);

}  // namespace BoardAccessible
