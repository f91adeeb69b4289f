#pragma once

#include <QtCore/QString>

#include <functional>

// The application's message box: the application title as caption, the icon and
// buttons given by Windows-style flags, and the button pressed as result.
enum : unsigned {
  MB_OK = 0x00,
  MB_YESNOCANCEL = 0x03,
  MB_YESNO = 0x04,
  MB_ICONERROR = 0x10,
  MB_ICONQUESTION = 0x20,
  MB_ICONWARNING = 0x30,
  MB_ICONINFORMATION = 0x40,
  MB_DEFBUTTON2 = 0x100,  // the second button is the default
};
enum : int { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };

// Shows a modal box with the application title as caption.
int MessageBox(const QString& text, unsigned flags);
// The same with a caption of the caller's own.
int MessageBoxCaption(const QString& text, const QString& caption, unsigned flags);

// The standard error box: text + ".", application title, error icon, OK.
void ShowErrorBox(const QString& text);
// The error box shows the program's own texts in the language of the moment: the
// window code installs what turns an error's text into the one shown. Texts it
// does not know pass unchanged.
using ErrorTextTranslator = std::function<QString(const QString& text)>;
void SetErrorTextTranslator(ErrorTextTranslator translator);

// Tests replace the boxes by an answerer that sees every box and returns the button
// pressed. An empty function brings the real boxes back.
using MessageBoxAnswerer = std::function<int(const QString& text, const QString& caption, unsigned flags)>;
void SetMessageBoxAnswerer(MessageBoxAnswerer answerer);
