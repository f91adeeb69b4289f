/*
 * Builds a message frame and reads one back from bytes that may arrive in pieces. Feed gathers
 * them and steps through the fields, each length setting how many bytes the next step waits for. A
 * finished or malformed reader stays so: the next frame needs a new one.
 */
#include "net/Frame.h"

namespace {

// A length field: four decimal digits, else -1.
int parseLength(const char* p) {
  int n = 0;
  for (int i = 0; i < 4; ++i) {
    if (p[i] < '0' || p[i] > '9') return -1;
    n = n * 10 + (p[i] - '0');
  }
  return n;
}

// Pads but does not cut: 12 gives 0012, and n must not exceed 9999.
QByteArray lengthField(qsizetype n) { return QByteArray::number(qlonglong(n)).rightJustified(4, '0'); }

}  // namespace

FrameReader::Result FrameReader::Feed(const QByteArray& bytes) {
  if (stage_ == Done) return Complete;
  if (stage_ == Bad) return Malformed;
  buffer_ += bytes;
  // A zero length makes need_ 0, so an empty field passes without waiting for more bytes.
  while (buffer_.size() - pos_ >= need_) {
    const char* at = buffer_.constData() + pos_;
    switch (stage_) {
      case NameLength:
      case TextLength: {
        const int n = parseLength(at);
        if (n < 0) {
          stage_ = Bad;
          buffer_.clear();
          return Malformed;
        }
        pos_ += 4;
        need_ = n;
        stage_ = stage_ == NameLength ? Name : TextBytes;
        break;
      }
      case Name:
        from_ = QByteArray(at, need_);
        pos_ += need_;
        need_ = 4;
        stage_ = TextLength;
        break;
      case TextBytes:
        text_ = QByteArray(at, need_);
        stage_ = Done;
        buffer_.clear();
        return Complete;
      case Done: return Complete;
      case Bad: return Malformed;
    }
  }
  return NeedMore;
}

QByteArray BuildFrame(const QByteArray& from, const QByteArray& text) {
  return lengthField(from.size()) + from + lengthField(text.size()) + text;
}
