#pragma once

// A saved game: a file of exactly one record, the whole game byte for byte as it
// lies in memory (65592 bytes; no header, no version, no checksum).

#include <QtCore/QString>

#include "game/GameRecord.h"
#include "platform/GameFile.h"

// Reads the saved game at `path` through `file` into `into`. The record is read
// aside and installed only when it is whole and passes the record check, so a
// failed load leaves `into` as it was. Throws EInOutError when a file step fails,
// and Exception "The file is not a saved game of Orvandel (<reason>)" for a record
// that fails the check.
void ReadGameRecord(TGameFile& file, const QString& path, TGameRecord& into);

// Writes `record` through `file` as the one record of the file at `path`. Throws
// EInOutError when a file step fails.
void WriteGameRecord(TGameFile& file, const QString& path, const TGameRecord& record);
