/*
 * Keeps two choices, the computer's level and the mark on the last move, in memory and in an INI
 * file. Load fills the memory copies, and the getters answer from these without touching the file.
 * A setter returns at once when the value is unchanged; otherwise it changes the memory copy first
 * and then writes just its own key. Levels are stored by name, through one table that serves both
 * directions.
 */
#include "setup/Settings.h"

#include <QtCore/QFile>
#include <QtCore/QSettings>
#include <QtCore/QStandardPaths>

#include <cerrno>
#include <sys/stat.h>

namespace {

Level computerLevel = Level::VeryVeryEasy;
bool markLastMove = true;

const QString LevelKey = QStringLiteral("ComputerLevel");
const QString MarkKey = QStringLiteral("MarkLastMove");

struct LevelName {
  Level level;
  const char* name;
};
constexpr LevelName LevelNames[] = {
    {Level::VeryVeryEasy, "VeryVeryEasy"},
    {Level::Medium, "Medium"},
    {Level::Strong, "Strong"},
};

}  // namespace

QString Settings::FilePath() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
         QStringLiteral("/orvandel/orvandel.conf");
}

bool Settings::FileUsable() {
  struct stat st {};
  // A missing file counts as usable, since QSettings creates it on writing; a folder or a pipe
  // under that name does not.
  if (::stat(QFile::encodeName(FilePath()).constData(), &st) != 0) return errno == ENOENT;
  return S_ISREG(st.st_mode);
}

void Settings::Load() {
  // A name that matches no row of the table leaves this default standing.
  computerLevel = Level::VeryVeryEasy;
  if (!FileUsable()) return;
  const QSettings file(FilePath(), QSettings::IniFormat);
  const QString name = file.value(LevelKey).toString();
  for (const LevelName& l : LevelNames)
    if (name == QLatin1String(l.name)) computerLevel = l.level;
  // Only "false" turns the mark off: a missing or unknown value keeps it on.
  markLastMove = file.value(MarkKey).toString() != QLatin1String("false");
}

Level Settings::ComputerLevel() { return computerLevel; }

void Settings::SetComputerLevel(Level level) {
  if (level == computerLevel) return;
  computerLevel = level;
  if (!FileUsable()) return;
  QSettings file(FilePath(), QSettings::IniFormat);
  for (const LevelName& l : LevelNames)
    if (l.level == level) file.setValue(LevelKey, QLatin1String(l.name));
}

bool Settings::MarkLastMove() { return markLastMove; }

void Settings::SetMarkLastMove(bool on) {
  if (on == markLastMove) return;
  markLastMove = on;
  QSettings file(FilePath(), QSettings::IniFormat);
  file.setValue(MarkKey, on ? QStringLiteral("true") : QStringLiteral("false"));
}
