#pragma once

#include <QtCore/QString>

#include "game/Levels.h"

// The program's settings that are no part of a saved game, in one file of the
// user's configuration folder (~/.config/orvandel/orvandel.conf): read at start,
// written when one changes. A saved game never carries them.
namespace Settings {

// Reads the settings file. A missing file, or a value the program does not know,
// gives the first start's settings.
void Load();

// The computer's level chosen last; "Very - very easy" at the first start.
Level ComputerLevel();
// Chooses the level and keeps it in the file for the next start.
void SetComputerLevel(Level level);

// Whether the last move's land is marked on the board; on at the first start.
bool MarkLastMove();
// Sets it and keeps it in the file for the next start.
void SetMarkLastMove(bool on);

// Where the settings are kept.
QString FilePath();
// Whether the settings file may be read and written: a regular file, or none yet.
// Anything else there (a FIFO, a device, a folder) is never opened, so it can
// neither hold up the start nor be replaced: the settings are the first start's,
// and a choice holds until the program ends.
bool FileUsable();

}  // namespace Settings
