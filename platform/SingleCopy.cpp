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

}  // namespace SingleCopy
