/*
 * Converts text between the single bytes of code page 1251 and UTF-8, with one table of the upper
 * 128 bytes serving both directions. Bytes below 0x80 stand for themselves; the others are looked
 * up by index one way and searched for the other way. Reading UTF-8 goes sequence by sequence, and
 * whatever is malformed becomes U+FFFD, which has no byte here and so comes out as '?'.
 */
#include "game/Cp1251.h"

namespace {

// Code points of the bytes 0x80..0xFF.
constexpr char32_t High[128] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0xFFFD, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
};

// The lead byte tells the length and each further byte carries six bits: 0x0410 becomes 0xD0 0x90.
void appendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += char(cp);
  } else if (cp < 0x800) {
    out += char(0xC0 | (cp >> 6));
    out += char(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += char(0xE0 | (cp >> 12));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  } else {
    out += char(0xF0 | (cp >> 18));
    out += char(0x80 | ((cp >> 12) & 0x3F));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  }
}

}  // namespace

char32_t Cp1251CodePoint(unsigned char byte) { return byte < 0x80 ? char32_t(byte) : High[byte - 0x80]; }

int Cp1251Byte(char32_t cp) {
  if (cp < 0x80) return int(cp);
  // The unused byte 0x98 holds 0xFFFD in the table, so that value is excluded: the replacement
  // character must yield -1, not 0x98.
  for (int i = 0; i < 128; ++i)
    if (High[i] == cp && cp != 0xFFFD) return 0x80 + i;
  return -1;
}

std::string Cp1251ToUtf8(const std::string& bytes) {
  std::string out;
  out.reserve(bytes.size() * 2);
  for (unsigned char b : bytes) appendUtf8(out, Cp1251CodePoint(b));
  return out;
}

// Writes exactly one byte per character read, so a U+FFFD that really stands in the input also
// counts as lost. Empty input gives an empty string and reports lossless.
std::string Utf8ToCp1251(const std::string& utf8, bool* lossless) {
  std::string out;
  bool kept = true;
  for (std::size_t i = 0; i < utf8.size();) {
    const unsigned char b = utf8[i];
    char32_t cp;
    int len;
    if (b < 0x80) {
      cp = b;
      len = 1;
    } else if ((b & 0xE0) == 0xC0) {
      cp = b & 0x1F;
      len = 2;
    } else if ((b & 0xF0) == 0xE0) {
      cp = b & 0x0F;
      len = 3;
    } else if ((b & 0xF8) == 0xF0) {
      cp = b & 0x07;
      len = 4;
    } else {
      cp = 0xFFFD;
      len = 1;
    }
    // A sequence cut short, by the end or by a byte that does not continue it, is
    // one unknown character; the byte that cut it is read anew.
    for (int k = 1; k < len; ++k) {
      const std::size_t at = i + std::size_t(k);
      // With 0xE2 0x82 'A' the check fails at k = 2, so len becomes 2: one '?' is written and 'A'
      // is read next.
      if (at >= utf8.size() || (static_cast<unsigned char>(utf8[at]) & 0xC0) != 0x80) {
        cp = 0xFFFD;
        len = k;
        break;
      }
      cp = (cp << 6) | (static_cast<unsigned char>(utf8[at]) & 0x3F);
    }
    // An overlong form or a code point past Unicode is no character either.
    const char32_t least[5] = {0, 0, 0x80, 0x800, 0x10000};
    // For example 0xC1 0x81 decodes to 0x41, below the least value 0x80 of two bytes, and gives
    // '?' rather than 'A'.
    if (cp != 0xFFFD && (cp < least[len] || cp > 0x10FFFF)) cp = 0xFFFD;
    i += std::size_t(len);
    const int byte = Cp1251Byte(cp);
    if (byte < 0) {
      out += '?';
      kept = false;
    } else {
      out += char(byte);
    }
  }
  if (lossless) *lossless = kept;
  return out;
}
