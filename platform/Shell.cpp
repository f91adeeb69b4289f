/*
 * Passes mail and web addresses to the desktop, or to the opener set in its place, and answers
 * false to everything else.
 */
#include "platform/Shell.h"

#include <QtGui/QDesktopServices>

namespace {
ShellOpener g_opener;

bool isAddress(const QUrl& url) {
  if (!url.isValid()) return false;
  const QString scheme = url.scheme().toLower();
  return scheme == QLatin1String("mailto") || scheme == QLatin1String("http") || scheme == QLatin1String("https");
}
}  // namespace

bool ShellExecute(QWidget*, const QString& operation, const QString& file, const QString&, const QString&, int) {
  if (!operation.isEmpty() && operation.compare(QLatin1String("open"), Qt::CaseInsensitive) != 0) return false;
  const QUrl url(file, QUrl::StrictMode);
  // A plain path such as /tmp/a.txt has no scheme and stops here.
  if (!isAddress(url)) return false;
  if (g_opener) return g_opener(url);
  return QDesktopServices::openUrl(url);
}

void SetShellOpener(ShellOpener opener) { g_opener = std::move(opener); }
