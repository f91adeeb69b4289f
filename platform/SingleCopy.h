#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QObject>
#include <QtCore/QString>

class QLocalServer;
class QLocalSocket;

// The single-copy rule. A named system-wide event, taken by the first copy and
// never given back, is stood in for by a lock file named after the event in the
// user's runtime folder, held with fcntl locks until the process ends:
//  - the first copy takes a write lock and turns it into a read lock at once;
//  - a later copy fails to take the write lock, and then holds a read lock itself
//    for as long as it shows its refusal, so that any holder refuses every later
//    start, exactly like the event.
//
// Beside the lock, the copy that runs listens on a local socket for the saved games
// that later copies started with a file hand over to it (a double click on a saved
// game in a file manager). Only the same user reaches it: each end checks the
// other's user id, nothing larger than a path and a token is taken, and no link is
// followed.
namespace SingleCopy {

// True when this process is the one copy that may run. Either way the lock stays
// held until the process ends.
bool Acquire(const QString& eventName);

// The lock file used for an event name.
QString LockPath(const QString& eventName);
// The local socket beside it.
QString SocketPath(const QString& eventName);

// The most that a later copy hands over: a path and an activation token.
constexpr int MaxPathBytes = 4096;
constexpr int MaxTokenBytes = 512;

// A later copy: hands the saved game at `path` (made absolute here) to the copy
// that runs, with the desktop's activation token that this copy was started with,
// if any. True once the running copy has taken it; false when no copy of this
// user listens or it does not answer within timeoutMs.
bool HandOver(const QString& eventName, const QString& path, const QByteArray& activationToken, int timeoutMs = 3000);

// The running copy's side: listens on the socket for as long as it lives.
class FileReceiver : public QObject {
  Q_OBJECT
 public:
  explicit FileReceiver(const QString& eventName, QObject* parent = nullptr);
  ~FileReceiver() override;
  bool Listening() const;

 signals:
  // A later copy of this user handed over the saved game at an absolute path.
  void Received(const QString& path, const QByteArray& activationToken);

 private:
  void accept();
  void read(QLocalSocket* socket);
  QLocalServer* server_;
  QString path_;
};

}  // namespace SingleCopy
