#include "platform/FileDialog.h"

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
    // "Description|*.EXT" becomes "Description (*.EXT *.ext)" for Qt: the pattern
    // then matches either case of the extension on a case-sensitive file system.
    QString qtFilter;
    const int bar = Filter.indexOf(QLatin1Char('|'));
    if (bar > 0) {
      const QString desc = Filter.left(bar);
      const QString pattern = Filter.mid(bar + 1);
      QString d = desc;
      const int paren = d.indexOf(QLatin1Char('('));
      if (paren > 0) d = d.left(paren).trimmed();
      qtFilter = QStringLiteral("%1 (%2 %3)").arg(d, pattern, pattern.toLower());
    }
    QFileDialog dlg(owner);
    dlg.setAcceptMode(kind_ == Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dlg.setFileMode(kind_ == Save ? QFileDialog::AnyFile : QFileDialog::AnyFile);
    dlg.setOption(QFileDialog::DontConfirmOverwrite, true);
    dlg.setOption(QFileDialog::DontUseNativeDialog, true);
    if (!qtFilter.isEmpty()) dlg.setNameFilter(qtFilter);
    if (!DefaultExt.isEmpty()) dlg.setDefaultSuffix(DefaultExt);
    if (!InitialDir.isEmpty()) dlg.setDirectory(InitialDir);
    if (!FileName.isEmpty()) dlg.selectFile(QFileInfo(FileName).fileName());
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return false;
    chosen = dlg.selectedFiles().first();
  }
  if (chosen.isEmpty()) return false;
  FileName = QFileInfo(withDefaultExt(chosen)).absoluteFilePath();
  return true;
}
