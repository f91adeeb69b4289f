// What a connection may send to the listener: any bytes, in pieces of any size.
// The frame reader must never read past what arrived; a frame it calls complete is
// exactly the start of what arrived, and it calls nothing complete that is not.

#include <cstdint>
#include <cstdlib>

#include "net/Frame.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const int piece = 1 + data[0] % 64;
  const QByteArray all(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
  FrameReader reader;
  FrameReader::Result result = FrameReader::NeedMore;
  for (qsizetype at = 0; at < all.size() && result == FrameReader::NeedMore; at += piece)
    result = reader.Feed(all.mid(at, piece));
  if (result == FrameReader::Complete) {
    const QByteArray frame = BuildFrame(reader.From(), reader.Text());
    if (!all.startsWith(frame)) std::abort();
  }
  if (result == FrameReader::Malformed) {
    // Only a length field that is not four digits makes a frame malformed.
    bool digitsOnlyLengths = true;
    const QByteArray nameLen = all.left(4);
    for (char ch : nameLen) digitsOnlyLengths = digitsOnlyLengths && ch >= '0' && ch <= '9';
    if (digitsOnlyLengths && all.size() >= 4) {
      const qsizetype textAt = 4 + nameLen.toInt();
      const QByteArray textLen = all.mid(textAt, 4);
      bool ok = textLen.size() == 4;
      for (char ch : textLen) ok = ok && ch >= '0' && ch <= '9';
      if (ok) std::abort();
    }
  }
  return 0;
}
