#pragma once

// Player names are stored as single-byte characters of the Windows Cyrillic code
// page 1251. These convert between that code page and UTF-8.

#include <string>

// Every byte has a character, except 0x98, which becomes U+FFFD.
std::string Cp1251ToUtf8(const std::string& bytes);

// Characters the code page cannot hold become '?'; *lossless (when given) tells
// whether every character was kept.
std::string Utf8ToCp1251(const std::string& utf8, bool* lossless = nullptr);

// The code point of one byte of code page 1251 (0xFFFD for the one unused byte).
char32_t Cp1251CodePoint(unsigned char byte);
// The byte for a code point, or -1 when the code page has none.
int Cp1251Byte(char32_t cp);
