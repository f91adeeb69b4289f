#include "platform/SavedGame.h"

#include <cstring>
#include <memory>

#include "platform/Exception.h"

void ReadGameRecord(TGameFile& file, const QString& path, TGameRecord& into) {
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
  const std::string fault = CheckRecord(*record);
  if (!fault.empty())
    throw Exception(QStringLiteral("The file is not a saved game of Orvandel (%1)").arg(QString::fromStdString(fault)));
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
