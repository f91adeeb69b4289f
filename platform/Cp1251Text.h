#pragma once

#include <QtCore/QString>

#include <string>

// Text of code page 1251 (player names, network texts) to and from QString.
QString FromCp1251(const std::string& bytes);
// Characters the code page cannot hold become '?'; *lossless tells whether all were kept.
std::string ToCp1251(const QString& text, bool* lossless = nullptr);
