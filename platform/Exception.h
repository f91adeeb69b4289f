#pragma once

#include <QtCore/QString>

#include <exception>

// The program's errors. Every event handler runs inside Guarded() (Guard.h), which
// shows an escaping error in the standard error box; no error crosses a Qt frame.
class Exception : public std::exception {
 public:
  explicit Exception(QString message) : Message(std::move(message)), utf8_(Message.toUtf8()) {}
  const char* what() const noexcept override { return utf8_.constData(); }
  QString Message;

 private:
  QByteArray utf8_;
};

// A failed file step, with the runtime's input/output error code.
class EInOutError : public Exception {
 public:
  EInOutError(int code, QString message) : Exception(std::move(message)), ErrorCode(code) {}
  int ErrorCode;
};

// A failed network send.
class ESocketError : public Exception {
 public:
  using Exception::Exception;
};
