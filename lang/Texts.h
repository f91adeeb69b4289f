#pragma once

#include <QtCore/QString>

#include <cstdint>

// The texts of the program's windows that are not captions of its own forms: Qt's
// own texts (the buttons of message boxes, the file dialogs, the edit menus of text
// fields), and the program's error texts that go beyond the runtime's, both in the
// language of the moment.

// Qt's own texts in Russian, from Qt's translations, or in Qt's own English. Every
// window that Qt builds afterwards speaks that language; windows that are open
// retranslate themselves.
void UseQtTexts(bool russian);
// Whether Qt's Russian texts are in use: false also when Qt's translations are not
// installed on this computer.
bool QtTextsRussian();

// The text that the error box shows for an error's text: the program's own texts in
// the current language (the refusal of a file that is not a saved game, with its
// reason; the transport's texts beyond the usual failures). The runtime's texts, the
// transport's usual failures and the system's own descriptions stay as they are.
QString ErrorTextShown(const QString& text);

// The end-of-game message for the winner (BlueLand or RedLand): its name, a blank
// and the suffix, which begins with a blank of its own.
QString WinnerText(std::uint8_t winner);
