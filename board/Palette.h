#pragma once

// The colours of the land pictures, shared by the board and the program's icon.

#include <QtGui/QColor>

namespace palette {

inline const QColor Black(0, 0, 0);
inline const QColor Grass(64, 150, 56);
inline const QColor Olive(128, 128, 0);
inline const QColor OliveLight(170, 170, 40);
inline const QColor OliveDark(80, 80, 0);
inline const QColor FrameGrey(208, 208, 208);
inline const QColor FrameShade(140, 140, 140);
inline const QColor Gold(255, 214, 0);
inline const QColor SwordEdge(176, 176, 184);

// The colours of one realm.
struct Realm {
  QColor ground, groundLight, groundDark;
  QColor stone, stoneLight, stoneDark;
};
inline const Realm BlueRealm{{32, 72, 208}, {64, 104, 232}, {16, 40, 144}, {132, 132, 140}, {172, 172, 180}, {96, 96, 104}};
inline const Realm RedRealm{{208, 32, 32}, {236, 72, 64}, {144, 16, 16}, {200, 200, 206}, {236, 236, 240}, {156, 156, 164}};

}  // namespace palette
