#pragma once

// The frame of one message: "%.4d" sender-name length, the name, "%.4d" text
// length, the text. The reader takes the bytes of a connection as they come.

#include <QtCore/QByteArray>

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
