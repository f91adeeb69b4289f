#pragma once

// The two sizes of a land on the board, in (logical) pixels: the large cells and
// the small ones of the options dialog's "Size of cells". The pictures of the lands
// are laid out on the large size; at the small size two of them are drawn pixel by
// pixel.
constexpr int LargeCell = 25;
constexpr int SmallCell = 13;

// The size of a cell as the game's flag LargeCells chooses it.
constexpr int CellPixels(bool large) { return large ? LargeCell : SmallCell; }
