#pragma once

// What travels between two copies: one message per TCP connection to port 7773,
// as a frame of "%.4d" sender-name length, the name, "%.4d" text length, the text
// (bytes pass unchanged, lengths count bytes), answered by an acknowledgement of
// "OK" and 14 blanks. The reader takes the bytes of a connection as they come.

#include <QtCore/QByteArray>

constexpr quint16 MessagePort = 7773;
// The longest text (and sender name) a frame can carry: its length has four digits.
constexpr int MaxMessageBytes = 9999;

// The acknowledgement; its contents are not examined, only its length.
constexpr int AckBytes = 16;
inline const QByteArray Acknowledgement = QByteArray("OK").leftJustified(AckBytes, ' ');

class FrameReader {
 public:
  enum Result { NeedMore, Complete, Malformed };

  // Adds the bytes that have arrived; Complete once the whole frame is in (bytes
  // after it are ignored), Malformed when a length field is not four decimal digits.
  Result Feed(const QByteArray& bytes);

  const QByteArray& From() const { return from_; }
  const QByteArray& Text() const { return text_; }

 private:
  enum Stage { NameLength, Name, TextLength, TextBytes, Done, Bad };
  QByteArray buffer_;
  qsizetype pos_ = 0;
  qsizetype need_ = 4;
  Stage stage_ = NameLength;
  QByteArray from_;
  QByteArray text_;
};

// Builds the frame of a message.
QByteArray BuildFrame(const QByteArray& from, const QByteArray& text);
