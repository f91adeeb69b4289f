#include "platform/SingleCopy.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QStandardPaths>
#include <QtCore/QTimer>
#include <QtCore/QtEndian>
#include <QtNetwork/QLocalServer>
#include <QtNetwork/QLocalSocket>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool setLock(int fd, short type) {
  struct flock fl = {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = 0;
  fl.l_len = 0;
  return fcntl(fd, F_SETLK, &fl) == 0;
}

QString runtimeFolder() {
  QString dir = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (dir.isEmpty() || !QDir(dir).exists()) dir = QDir::tempPath();
  return dir;
}

// The hand-over of a saved game, as it travels: "ORV1", the path's length (4 bytes,
// big-endian) and bytes, the token's length and bytes. The running copy answers
// with one byte once it has taken the file.
const QByteArray Magic = QByteArrayLiteral("ORV1");
constexpr char Taken = 'A';
constexpr int HeaderBytes = 4 + 4;
constexpr int MaxFrameBytes = HeaderBytes + SingleCopy::MaxPathBytes + 4 + SingleCopy::MaxTokenBytes;
// A later copy that has not said all within this time is cut off.
constexpr int ReceiveMs = 5000;
// Later copies served at once; any more are cut off at once.
constexpr int MaxIncoming = 8;

// The user at the other end of a local socket, or -1.
long peerUser(qintptr fd) {
  struct ucred cred = {};
  socklen_t len = sizeof cred;
  if (fd < 0 || ::getsockopt(int(fd), SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return -1;
  return long(cred.uid);
}

bool sameUser(qintptr fd) { return peerUser(fd) == long(::geteuid()); }

// An activation token goes into the environment: printable ASCII without blanks.
bool isToken(const QByteArray& token) {
  for (char ch : token)
    if (ch < 0x21 || ch > 0x7e) return false;
  return true;
}

QByteArray frame(const QByteArray& path, const QByteArray& token) {
  QByteArray f = Magic;
  char size[4];
  qToBigEndian<quint32>(quint32(path.size()), size);
  f.append(size, 4).append(path);
  qToBigEndian<quint32>(quint32(token.size()), size);
  return f.append(size, 4).append(token);
}

enum class Parse { More, Bad, Done };

// Reads a whole hand-over out of the bytes received so far.
Parse parse(const QByteArray& in, QByteArray& path, QByteArray& token) {
  if (in.size() > MaxFrameBytes) return Parse::Bad;
  if (!Magic.startsWith(in.left(Magic.size()))) return Parse::Bad;
  if (in.size() < HeaderBytes) return Parse::More;
  const quint32 pathBytes = qFromBigEndian<quint32>(in.constData() + 4);
  if (pathBytes == 0 || pathBytes > quint32(SingleCopy::MaxPathBytes)) return Parse::Bad;
  const qsizetype tokenAt = HeaderBytes + qsizetype(pathBytes);
  if (in.size() < tokenAt + 4) return Parse::More;
  const quint32 tokenBytes = qFromBigEndian<quint32>(in.constData() + tokenAt);
  if (tokenBytes > quint32(SingleCopy::MaxTokenBytes)) return Parse::Bad;
  const qsizetype end = tokenAt + 4 + qsizetype(tokenBytes);
  if (in.size() < end) return Parse::More;
  if (in.size() > end) return Parse::Bad;
  path = in.mid(HeaderBytes, pathBytes);
  token = in.mid(tokenAt + 4, tokenBytes);
  if (path.contains('\0') || !path.startsWith('/') || !isToken(token)) return Parse::Bad;
  return Parse::Done;
}

}  // namespace

namespace SingleCopy {

QString LockPath(const QString& eventName) { return QDir(runtimeFolder()).filePath(eventName + QStringLiteral(".lock")); }

QString SocketPath(const QString& eventName) {
  return QDir(runtimeFolder()).filePath(eventName + QStringLiteral(".socket"));
}

bool Acquire(const QString& eventName) {
  const QByteArray path = QFile::encodeName(LockPath(eventName));
  // The descriptor is kept open on purpose: the lock lasts as long as the process.
  // A link planted in a shared temp folder is not followed.
  const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return true;  // no lock can be had: do not keep the user from playing
  if (setLock(fd, F_WRLCK)) {
    setLock(fd, F_RDLCK);  // atomic downgrade: every later write lock now fails
    return true;
  }
  // Refused. Hold a read lock while the refusal shows, so that a copy started
  // meanwhile is refused too. A copy that is just taking the lock holds its write
  // lock only for an instant, so try again for up to 10 milliseconds.
  for (int tries = 0; tries < 10 && !setLock(fd, F_RDLCK); ++tries) ::usleep(1000);
  return false;
}

bool HandOver(const QString& eventName, const QString& path, const QByteArray& activationToken, int timeoutMs) {
  const QString socketPath = SocketPath(eventName);
  // Only a socket of this user's own: a link or anything else put there is left
  // alone.
  struct stat st = {};
  if (::lstat(QFile::encodeName(socketPath).constData(), &st) != 0 || !S_ISSOCK(st.st_mode) || st.st_uid != ::geteuid())
    return false;
  const QByteArray file = QFile::encodeName(QFileInfo(path).absoluteFilePath());
  if (file.size() > MaxPathBytes) return false;
  // A token that could not go on is left out: the file matters, the token only
  // helps the window to the front.
  const QByteArray token = activationToken.size() <= MaxTokenBytes && isToken(activationToken) ? activationToken : QByteArray();

  const QDeadlineTimer deadline(timeoutMs);
  QLocalSocket socket;
  socket.connectToServer(socketPath);
  if (!socket.waitForConnected(int(deadline.remainingTime())) || !sameUser(socket.socketDescriptor())) return false;
  socket.write(frame(file, token));
  while (socket.bytesToWrite() > 0)
    if (!socket.waitForBytesWritten(int(deadline.remainingTime()))) return false;
  while (socket.bytesAvailable() < 1)
    if (!socket.waitForReadyRead(int(deadline.remainingTime()))) return false;
  return socket.read(1) == QByteArray(1, Taken);
}

FileReceiver::FileReceiver(const QString& eventName, QObject* parent)
    : QObject(parent), server_(new QLocalServer(this)), path_(SocketPath(eventName)) {
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  // The copy that holds the lock owns the place: a socket that a killed copy left,
  // or a link, goes (the link itself, not what it names).
  const QByteArray at = QFile::encodeName(path_);
  struct stat st = {};
  if (::lstat(at.constData(), &st) == 0 && (S_ISSOCK(st.st_mode) || S_ISLNK(st.st_mode))) ::unlink(at.constData());
  if (server_->listen(path_)) connect(server_, &QLocalServer::newConnection, this, &FileReceiver::accept);
}

FileReceiver::~FileReceiver() { server_->close(); }

bool FileReceiver::Listening() const { return server_->isListening(); }

void FileReceiver::accept() {
  while (QLocalSocket* socket = server_->nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    if (!sameUser(socket->socketDescriptor()) || findChildren<QLocalSocket*>().size() > MaxIncoming) {
      socket->abort();
      socket->deleteLater();
      continue;
    }
    socket->setReadBufferSize(MaxFrameBytes + 1);
    auto* limit = new QTimer(socket);
    limit->setSingleShot(true);
    connect(limit, &QTimer::timeout, socket, [socket] {
      socket->abort();
      socket->deleteLater();
    });
    limit->start(ReceiveMs);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] { read(socket); });
    if (socket->bytesAvailable() > 0) read(socket);
  }
}

void FileReceiver::read(QLocalSocket* socket) {
  QByteArray in = socket->property("received").toByteArray() + socket->readAll();
  QByteArray path, token;
  switch (parse(in, path, token)) {
    case Parse::More:
      socket->setProperty("received", in);
      return;
    case Parse::Bad:
      socket->abort();
      socket->deleteLater();
      return;
    case Parse::Done:
      socket->setProperty("received", QByteArray());
      socket->write(QByteArray(1, Taken));
      socket->disconnectFromServer();
      emit Received(QFile::decodeName(path), token);
      return;
  }
}

}  // namespace SingleCopy
