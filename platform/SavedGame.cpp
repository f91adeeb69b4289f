/*
 * Moves one whole game record between memory and a file, in a single read or write of
 * sizeof(TGameRecord) bytes. Both directions go through the caller's TGameFile in the order
 * assign, open, transfer, close, and a failed transfer closes the file before its error goes on to
 * the caller. Reading puts a check of the record between the close and the copy into the caller's
 * game.
 */
#include "platform/SavedGame.h"

#include <cstring>
#include <memory>

#include "platform/Exception.h"

namespace {

// The reason a record is no saved game, as the refusal names it.
QString faultText(RecordFault fault) {
  switch (fault) {
    case RecordFault::None: break;
    case RecordFault::Columns: return QStringLiteral("the number of columns is outside 4..254");
    case RecordFault::Rows: return QStringLiteral("the number of rows is outside 4..254");
    case RecordFault::BlueName: return QStringLiteral("the blue player's name is longer than 20 characters");
    case RecordFault::RedName: return QStringLiteral("the red player's name is longer than 20 characters");
    case RecordFault::Flags: return QStringLiteral("an option or the side to move is neither 0 nor 1");
    case RecordFault::Ring: return QStringLiteral("a cell of the ring around the field is not empty");
    case RecordFault::LandCode: return QStringLiteral("a land of the field has an unknown code");
    case RecordFault::Counts: return QStringLiteral("the land counts do not match the field");
  }
  return QString();
}

}  // namespace

void ReadGameRecord(TGameFile& file, const QString& path, TGameRecord& into) {
  // On the heap because of the record's size; the unique_ptr frees it on the throwing ways out
  // too.
  auto record = std::make_unique<TGameRecord>();
  file.Assign(path);
  file.Reset();
  try {
    file.Read(record.get(), sizeof(TGameRecord));
  } catch (...) {
    file.CloseQuietly();
    throw;
  }
  file.Close();
  // Checked after the close, so a refused record leaves no file open.
  const RecordFault fault = CheckRecord(*record);
  if (fault != RecordFault::None)
    throw Exception(QStringLiteral("The file is not a saved game of Orvandel (%1)").arg(faultText(fault)));
  std::memcpy(&into, record.get(), sizeof(TGameRecord));
}

void WriteGameRecord(TGameFile& file, const QString& path, const TGameRecord& record) {
  file.Assign(path);
  file.Rewrite();
  try {
    file.Write(&record, sizeof(TGameRecord));
  } catch (...) {
    file.CloseQuietly();
    throw;
  }
  file.Close();
}
