#pragma once

// The language of the program's face: the game's flag RussianUI, of which every
// value but 0 means Russian. Every text that exists in both languages is chosen
// here, at the moment it is shown.

#include <QtCore/QString>

namespace Language {

// Whether the texts are Russian now.
bool Russian();

// The text of the language of the moment (both given in UTF-8).
QString Pick(const char* russian, const char* english);

}  // namespace Language
