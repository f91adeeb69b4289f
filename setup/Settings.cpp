#include "setup/Settings.h"

#include <QtCore/QSettings>
#include <QtCore/QStandardPaths>

namespace {

Level computerLevel = Level::VeryVeryEasy;

const QString LevelKey = QStringLiteral("ComputerLevel");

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

void Settings::Load() {
  const QSettings file(FilePath(), QSettings::IniFormat);
  const QString name = file.value(LevelKey).toString();
  computerLevel = Level::VeryVeryEasy;
  for (const LevelName& l : LevelNames)
    if (name == QLatin1String(l.name)) computerLevel = l.level;
}

Level Settings::ComputerLevel() { return computerLevel; }

void Settings::SetComputerLevel(Level level) {
  if (level == computerLevel) return;
  computerLevel = level;
  QSettings file(FilePath(), QSettings::IniFormat);
  for (const LevelName& l : LevelNames)
    if (l.level == level) file.setValue(LevelKey, QLatin1String(l.name));
}
