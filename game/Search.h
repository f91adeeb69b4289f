#pragma once

// The computer opponent: chooses the computer's land for the side to move and
// leaves it in BestCol, BestRow. Cells and the counts are as on entry; BlueToMove
// holds the opposite of its value on entry.
void poisk();
