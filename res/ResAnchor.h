#pragma once

#include <QtGui/QIcon>

// Registers the program's compiled-in resources (pictures, icon); call once at start.
void InitResources();

// The sizes of the icon theme that the program's icon is drawn for, each laid out
// in whole pixels of its own (res/icons/hicolor/NxN/apps/orvandel.png).
constexpr int IconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

// The program's icon with the picture of each of those sizes, so that every size
// shows crisp.
QIcon ProgramIcon();
