/*
 * Finds a help file on disk and shows it through the help viewer; the two help menu handlers
 * differ only in the file they pass.
 */
#include "lang/Help.h"

#include <QtCore/QFileInfo>

#include "app/Unit1.h"
#include "lang/Language.h"
#include "lang/Unit3.h"
#include "platform/Application.h"
#include "platform/HelpViewer.h"

QString HelpFilePath(const QString& fileName) {
  const QString folder = Application::ProgramFolder();
  const QString nextToProgram = folder + fileName;
  if (QFileInfo::exists(nextToProgram)) return nextToProgram;
  const QString data = Application::InstalledDataFolder();
  // The folder is joined to the name as it stands, so it must end in a separator. An empty one is
  // skipped, or the bare name would be looked up in the current directory.
  if (!data.isEmpty() && QFileInfo::exists(data + fileName)) return data + fileName;
  return nextToProgram;
}

namespace {
// Makes the file the application's help file and opens it at its contents.
void openHelp(QWidget* owner, const QString& fileName) {
  HelpViewer::SetHelpFile(HelpFilePath(fileName));
  HelpViewer::SetRussianTexts(Language::Russian());
  HelpViewer::HelpCommand(owner, HELP_FINDER, 0);
}
}  // namespace

void TForm1::N12Click() { openHelp(this, RussianHelpFile); }

void TForm1::HelpEnglish1Click() { openHelp(this, EnglishHelpFile); }

void TForm1::N14Click() {
  if (AboutBox) AboutBox->exec();
}
