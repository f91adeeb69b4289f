#pragma once

#include <QtCore/QString>
#include <QtCore/QUrl>

#include <functional>

class QWidget;

// The system shell's call that hands a document or an address to the program the
// desktop has for it (the mail program for "mailto:", the web browser for a web page).

// Show mode: show the started program's window without activating it.
enum : int { SW_SHOWNOACTIVATE = 4 };

// Hands file to the desktop for the action named by operation (empty or "open": the
// default action). The owner, parameters, folder and show mode are taken as the call
// takes them; the desktop decides how the opened program shows itself. Only
// addresses with a "mailto", "http" or "https" scheme are handed over: this call
// never starts a program or opens a local file. Returns whether the address was
// handed over.
bool ShellExecute(QWidget* owner, const QString& operation, const QString& file, const QString& parameters,
                  const QString& directory, int showCmd);

// Tests put an opener of their own in place of the desktop; it sees every address
// handed over and answers whether it opened it. An empty function brings the
// desktop back.
using ShellOpener = std::function<bool(const QUrl& address)>;
void SetShellOpener(ShellOpener opener);
