#pragma once

// Which of the 34 pictures a field land shows. It reads only the game record and
// the fill marks, so the screen and the tests ask the same rule.
//
//   0..15   a blue land (0 the emblem, 15 the fortress), 16..31 a red one: the base
//           plus a side bit for each side that shows a wall, 1 left, 2 up, 4 right,
//           8 down. A side shows a wall toward a neighbour of another code (the
//           ring's included) or one whose fill mark is lowered (being captured);
//   32      a free land;
//   33      a land whose fill mark is lowered: the capture's stripes.
int PictureIndex(int c, int r);
