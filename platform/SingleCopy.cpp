#include "platform/SingleCopy.h"

#include <QtCore/QDir>
#include <QtCore/QStandardPaths>

#include <fcntl.h>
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

}  // namespace

namespace SingleCopy {

QString LockPath(const QString& eventName) {
  QString dir = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (dir.isEmpty() || !QDir(dir).exists()) dir = QDir::tempPath();
  return QDir(dir).filePath(eventName + QStringLiteral(".lock"));
}

bool Acquire(const QString& eventName) {
  const QByteArray path = QFile::encodeName(LockPath(eventName));
  // The descriptor is kept open on purpose: the lock lasts as long as the process.
  const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return true;  // no lock can be had: do not keep the user from playing
  if (setLock(fd, F_WRLCK)) {
    setLock(fd, F_RDLCK);  // atomic downgrade: every later write lock now fails
    return true;
  }
  setLock(fd, F_RDLCK);
  return false;
}

}  // namespace SingleCopy
