#include "platform/GameFile.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

QString InOutErrorText(int code) {
  switch (code) {
    case ioFileNotFound: return QStringLiteral("File not found");
    case ioInvalidFilename: return QStringLiteral("Invalid filename");
    case ioTooManyOpenFiles: return QStringLiteral("Too many open files");
    case ioAccessDenied: return QStringLiteral("File access denied");
    case ioReadBeyondEnd: return QStringLiteral("Read beyond end of file");
    case ioDiskFull: return QStringLiteral("Disk full");
    default: return QStringLiteral("I/O error %1").arg(code);
  }
}

namespace {

[[noreturn]] void fail(int code) { throw EInOutError(code, InOutErrorText(code)); }

bool folderMissing(const QByteArray& path) {
  const QByteArray folder = QFile::encodeName(QFileInfo(QFile::decodeName(path)).absolutePath());
  struct stat st;
  return ::stat(folder.constData(), &st) != 0 || !S_ISDIR(st.st_mode);
}

// The system's error number of a failed step, as the runtime's code:
//   ENOENT                                  2 "File not found", or 3 when the folder
//                                             part names no folder
//   ENOTDIR, ENAMETOOLONG, EISDIR, ELOOP     3 "Invalid filename" (a folder or a
//                                             path through a file is no file name)
//   EMFILE, ENFILE                          4 "Too many open files"
//   EACCES, EPERM, EROFS, ETXTBSY           5 "File access denied"
//   ENOSPC, EDQUOT, EFBIG                 101 "Disk full"
//   any other                             the error number, shown as "I/O error
//                                             <number>" even where it equals one of
//                                             the codes above (EIO is 5 here)
[[noreturn]] void failErrno(int err, const QByteArray& path) {
  switch (err) {
    case ENOENT: fail(folderMissing(path) ? ioInvalidFilename : ioFileNotFound);
    case ENOTDIR:
    case ENAMETOOLONG:
    case EISDIR:
    case ELOOP: fail(ioInvalidFilename);
    case EMFILE:
    case ENFILE: fail(ioTooManyOpenFiles);
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY: fail(ioAccessDenied);
    case ENOSPC:
    case EDQUOT:
    case EFBIG: fail(ioDiskFull);
    default: throw EInOutError(err, QStringLiteral("I/O error %1").arg(err));
  }
}

int openRetry(const char* path, int flags, mode_t mode = 0) {
  int fd;
  do fd = ::open(path, flags, mode);
  while (fd < 0 && errno == EINTR);
  return fd;
}

// Only a plain file holds a record: a device, a pipe or a socket could block the
// program or be harmed by a rename over it.
void refuseUnlessPlainFile(const QByteArray& path) {
  struct stat st;
  if (::stat(path.constData(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) fail(ioInvalidFilename);
}

QByteArray folderPart(const QByteArray& path) {
  const int slash = path.lastIndexOf('/');
  return slash <= 0 ? QByteArray(slash == 0 ? "/" : ".") : path.left(slash);
}

void syncFolder(const QByteArray& folder) {
  const int fd = openRetry(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);  // some file systems refuse it for folders; the rename stands anyway
  ::close(fd);
}

// A save's temporary file holds at most one saved game.
constexpr off_t TemporaryBytesAtMost = 65592;

// The mode bits that creating a file takes away.
mode_t processUmask() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (status.open(QIODevice::ReadOnly))
    for (const QByteArray& line : status.readAll().split('\n'))
      if (line.startsWith("Umask:")) {
        bool ok = false;
        const uint mask = line.mid(6).trimmed().toUInt(&ok, 8);
        if (ok) return mode_t(mask & 0777);
      }
  return 022;
}

// Where a rewrite of a path that names no file yet puts the record: the path with
// its folder resolved, or, for a symbolic link that points nowhere yet, the file
// it points to (a link stays a link).
QByteArray missingTarget(const QByteArray& path) {
  QByteArray p = path;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat ls;
    if (::lstat(p.constData(), &ls) != 0 || !S_ISLNK(ls.st_mode)) break;
    QByteArray link(PATH_MAX, Qt::Uninitialized);
    const ssize_t n = ::readlink(p.constData(), link.data(), size_t(link.size()));
    if (n <= 0 || n >= link.size()) fail(ioInvalidFilename);
    link.truncate(n);
    p = link.startsWith('/') ? link : folderPart(p) + "/" + link;
  }
  const QByteArray folder = folderPart(p);
  char* real = ::realpath(folder.constData(), nullptr);
  if (!real) failErrno(errno, path);
  struct stat st;
  const bool isFolder = ::stat(real, &st) == 0 && S_ISDIR(st.st_mode);
  QByteArray target(real);
  std::free(real);
  if (!isFolder) fail(ioInvalidFilename);
  const QByteArray name = p.mid(p.lastIndexOf('/') + 1);
  if (name.isEmpty() || name == "." || name == "..") fail(ioInvalidFilename);
  return (target == "/" ? QByteArray() : target) + "/" + name;
}

// Whether a folder entry is the temporary file of a save of this program, named
// as Rewrite names them: ".<target>.<six letters or digits>", for the target
// being saved or for any saved game (*.ORV).
bool isSaveTemporary(const char* entry, const QByteArray& target) {
  const QByteArray e(entry);
  if (e.size() < 1 + 1 + 1 + 6 || e[0] != '.' || e[e.size() - 7] != '.') return false;
  for (qsizetype i = e.size() - 6; i < e.size(); ++i)
    if (!std::isalnum(static_cast<unsigned char>(e[i]))) return false;
  const QByteArray saved = e.mid(1, e.size() - 8);
  return !saved.isEmpty() && (saved == target || saved.toUpper().endsWith(".ORV"));
}

// Removes what saves killed half-way in this folder left behind: temporary files
// of this program that belong to this user, hold at most one record and are not
// held by a save under way (which keeps its file locked). Nothing else is touched.
void removeStaleTemporaries(const QByteArray& folder, const QByteArray& target) {
  const int dfd = openRetry(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd < 0) return;
  DIR* dir = ::fdopendir(dfd);
  if (!dir) {
    ::close(dfd);
    return;
  }
  while (const dirent* e = ::readdir(dir)) {
    if (!isSaveTemporary(e->d_name, target)) continue;
    struct stat named;
    if (::fstatat(dfd, e->d_name, &named, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(named.st_mode) ||
        named.st_uid != ::geteuid() || named.st_size > TemporaryBytesAtMost)
      continue;
    const int fd = ::openat(dfd, e->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat opened;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &opened) == 0 && opened.st_ino == named.st_ino &&
        opened.st_dev == named.st_dev)
      ::unlinkat(dfd, e->d_name, 0);
    ::close(fd);
  }
  ::closedir(dir);
}

}  // namespace

TGameFile::~TGameFile() { CloseQuietly(); }

void TGameFile::Assign(const QString& path) {
  CloseQuietly();
  path_ = QFile::encodeName(path);
}

void TGameFile::Reset() {
  CloseQuietly();
  refuseUnlessPlainFile(path_);
  // Reading needs no right to write: a game on a read-only medium, or another
  // user's file that this user may read, opens.
  const int fd = openRetry(path_.constData(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) failErrno(errno, path_);
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    fail(ioInvalidFilename);
  }
  fd_ = fd;
  mode_ = Reading;
}

void TGameFile::Rewrite() {
  CloseQuietly();
  refuseUnlessPlainFile(path_);
  // An existing target is opened first, so that one the user may not write is
  // refused before anything else happens; it is never truncated. A missing target
  // is not created: its name appears only when the whole record is in place.
  int fd = openRetry(path_.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  QByteArray target;
  mode_t mode = 0666 & ~processUmask();
  struct stat st {};
  bool keepOwner = false;
  if (fd >= 0) {
    char* real = nullptr;
    int err = 0;
    if (::fstat(fd, &st) != 0)
      err = errno;
    else if (!S_ISREG(st.st_mode))
      err = EISDIR;
    else if (!(real = ::realpath(path_.constData(), nullptr)))
      err = errno;
    if (err) {
      ::close(fd);
      failErrno(err, path_);
    }
    // A symbolic link stays a link: the file it points to is the one replaced.
    target = real;
    std::free(real);
    mode = st.st_mode & 0777;
    keepOwner = true;
  } else if (errno == ENOENT) {
    target = missingTarget(path_);
  } else {
    failErrno(errno, path_);
  }

  const QByteArray folder = folderPart(target);
  const QByteArray name = target.mid(folder.size() + 1);
  removeStaleTemporaries(folder, name);
  QByteArray temp = folder + "/." + name + ".XXXXXX";
  const int tempFd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (tempFd < 0) {
    const int err = errno;
    if (fd >= 0) ::close(fd);
    failErrno(err, target);
  }
  // Held while the file is ours: a save elsewhere in this folder leaves it alone.
  ::flock(tempFd, LOCK_EX | LOCK_NB);
  // The new content keeps the target's permissions (and, for root, its owner); a
  // new file gets what creating it would have given.
  ::fchmod(tempFd, mode);
  if (keepOwner && ::geteuid() == 0) {
    const int owned = ::fchown(tempFd, st.st_uid, st.st_gid);  // else root keeps it
    (void)owned;
  }

  fd_ = fd;
  tempFd_ = tempFd;
  target_ = target;
  temp_ = temp;
  failed_ = false;
  mode_ = Writing;
}

void TGameFile::Read(void* record, std::size_t size) {
  if (mode_ != Reading) fail(ioFileNotOpen);
  auto* p = static_cast<char*>(record);
  std::size_t got = 0;
  while (got < size) {
    const ssize_t n = ::read(fd_, p + got, size - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      failErrno(errno, path_);
    }
    if (n == 0) fail(ioReadBeyondEnd);
    got += std::size_t(n);
  }
}

void TGameFile::Write(const void* record, std::size_t size) {
  if (mode_ != Writing) fail(ioFileNotOpen);
  const auto* p = static_cast<const char*>(record);
  std::size_t put = 0;
  while (put < size) {
    const ssize_t n = ::write(tempFd_, p + put, size - put);
    if (n < 0) {
      if (errno == EINTR) continue;
      failed_ = true;
      failErrno(errno, target_);
    }
    if (n == 0) {
      failed_ = true;
      fail(ioDiskFull);
    }
    put += std::size_t(n);
  }
}

void TGameFile::Close() {
  if (mode_ == Closed) return;
  if (mode_ == Reading) {
    const int fd = fd_;
    fd_ = -1;
    mode_ = Closed;
    if (::close(fd) != 0 && errno != EINTR) failErrno(errno, path_);
    return;
  }
  if (failed_) {
    discard();
    return;
  }
  int err = 0;
  if (::fsync(tempFd_) != 0) err = errno;
  if (::close(tempFd_) != 0 && !err && errno != EINTR) err = errno;
  tempFd_ = -1;
  if (!err && ::rename(temp_.constData(), target_.constData()) != 0) err = errno;
  if (err) {
    const QByteArray target = target_;
    discard();
    failErrno(err, target);
  }
  syncFolder(folderPart(target_));
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  temp_.clear();
  mode_ = Closed;
}

void TGameFile::CloseQuietly() noexcept {
  if (mode_ == Writing) {
    discard();
  } else if (mode_ == Reading) {
    ::close(fd_);
    fd_ = -1;
    mode_ = Closed;
  }
}

void TGameFile::discard() noexcept {
  if (tempFd_ >= 0) ::close(tempFd_);
  tempFd_ = -1;
  if (!temp_.isEmpty()) ::unlink(temp_.constData());
  temp_.clear();
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  failed_ = false;
  mode_ = Closed;
}
