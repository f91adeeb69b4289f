#include "platform/FileDialog.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtWidgets/QFileDialog>

namespace {
TFileDialog::Answerer g_answerer;
}

void TFileDialog::SetAnswerer(Answerer answerer) { g_answerer = std::move(answerer); }

QString TFileDialog::withDefaultExt(const QString& path) const {
  if (path.isEmpty() || DefaultExt.isEmpty()) return path;
  const QFileInfo fi(path);
  if (!fi.suffix().isEmpty() || fi.fileName().endsWith(QLatin1Char('.'))) return path;
  return path + QLatin1Char('.') + DefaultExt;
}

bool TFileDialog::Execute(QWidget* owner) {
  QString chosen;
  if (g_answerer) {
    chosen = g_answerer(*this);
    if (!chosen.isEmpty() && QFileInfo(chosen).isRelative() && !InitialDir.isEmpty())
      chosen = QDir(InitialDir).filePath(chosen);
  } else {
    // "Description|*.EXT": the dialog shows the description exactly as it stands,
    // and lists the files that match the pattern in either case of its letters.
    const int bar = Filter.indexOf(QLatin1Char('|'));
    const QString description = bar > 0 ? Filter.left(bar) : QString();
    const QString pattern = bar > 0 ? Filter.mid(bar + 1) : QString();
    QFileDialog dlg(owner);
    dlg.setAcceptMode(kind_ == Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Neither dialog asks for a file that exists: the open dialog takes the name of
    // a missing file too, whose load then fails with "File not found".
    dlg.setFileMode(QFileDialog::AnyFile);
    dlg.setOption(QFileDialog::DontConfirmOverwrite, true);
    dlg.setOption(QFileDialog::DontUseNativeDialog, true);
    if (!description.isEmpty()) {
      // The pattern goes in brackets after the description, which then shows alone.
      dlg.setOption(QFileDialog::HideNameFilterDetails, true);
      dlg.setNameFilter(QStringLiteral("%1 (%2)").arg(description, pattern));
      dlg.setFilter(dlg.filter() & ~QDir::CaseSensitive);
    }
    if (!DefaultExt.isEmpty()) dlg.setDefaultSuffix(DefaultExt);
    // A name chosen before, with its folder, opens in that folder; a bare name, or
    // one whose folder is gone, in the shared start folder.
    const QFileInfo last(FileName);
    const bool lastHasFolder = !FileName.isEmpty() && last.isAbsolute() && last.dir().exists();
    const QString folder = lastHasFolder ? last.absolutePath() : InitialDir;
    if (!folder.isEmpty()) dlg.setDirectory(folder);
    if (!FileName.isEmpty()) dlg.selectFile(last.fileName());
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return false;
    chosen = dlg.selectedFiles().first();
  }
  if (chosen.isEmpty()) return false;
  FileName = QFileInfo(withDefaultExt(chosen)).absoluteFilePath();
  return true;
}
