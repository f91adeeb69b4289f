/*
 * Converts between code page 1251 bytes and QString, going through UTF-8 both ways.
 */
#include "platform/Cp1251Text.h"

#include "game/Cp1251.h"

QString FromCp1251(const std::string& bytes) { return QString::fromStdString(Cp1251ToUtf8(bytes)); }

std::string ToCp1251(const QString& text, bool* lossless) { return Utf8ToCp1251(text.toStdString(), lossless); }
