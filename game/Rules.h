#pragma once

// The rules of a move: the land taken, the capture of every enclosed pocket that
// holds an enemy land, the turn passed, and the end of the game.

#include <cstdint>

#include "game/GameRecord.h"

class GameView;

// Plays one move for the side to move at field land (c, r), which must be free.
void hod(GameView& view, int c, int r);

// Carries out the captures for Mover against Opponent (both set).
void zalivka(GameView& view);
// What zalivka does once the pockets step has lowered the marks of the pockets it
// takes (with edgefill and check3 from each seed, say): the repaints of their lands,
// the recolouring with its beeps and repaints, and the marks brought to rest.
void takeMarked(GameView& view);

// The open-area step of zalivka for Mover: EdgeMarks 0 on every cell that is not
// Mover's and reaches the field's edge in steps left, right, up or down over such
// cells, as edgefill from each cell of the outermost rows and columns would leave it.
void openArea();
// The 4-neighbour flood of the open area from (c, r).
void edgefill(int c, int r);
// The 8-neighbour capture fill from (c, r); asks for a repaint of every cell it visits.
void check2(GameView& view, int c, int r);
// As check2, but adds 1 to FillCount for every cell it visits instead of repainting.
void check3(int c, int r);
// The pockets step of zalivka with check3 in place of check2, after openArea: adds
// to FillCount the lands of every pocket that holds an Opponent land and lowers their
// marks, as check3 from each such land in turn would.
void countPockets();
