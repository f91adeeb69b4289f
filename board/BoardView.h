#pragma once

#include <QtCore/QString>

// The prefix of the whose-move panel in the current language ("Turn ", "Ходит ").
extern QString TurnPrefix;

// The picture index of field land (c, r): its owner, the walls toward neighbours of
// another code or with a lowered fill mark, the free land and the capture stripes.
int PictureIndex(int c, int r);
