#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <cstddef>

#include "platform/Exception.h"

// The runtime's input/output error codes that have a text of their own.
enum : int {
  ioFileNotFound = 2,
  ioInvalidFilename = 3,
  ioTooManyOpenFiles = 4,
  ioAccessDenied = 5,
  ioReadBeyondEnd = 100,
  ioDiskFull = 101,
  ioFileNotOpen = 103,  // a record step on a file that is not open for it
};

// The text of a runtime error code: "File not found", ..., else "I/O error <code>".
QString InOutErrorText(int code);

// A typed file of fixed-size records, bound to a path anew for every use, the way
// a saved game is loaded and saved: bind, open, one record, close. Every failing
// step throws EInOutError with the runtime's code and text.
//
// Reading opens an existing file for reading only, so a file that the user may
// read but not write (a read-only medium, another user's file) loads. Writing never
// destroys the file that was there: an existing target is opened for writing
// (never truncated), a missing one is not created, the record goes to a temporary
// file beside it (".<name>.XXXXXX", locked while in use), and the close flushes
// that file to the disk and renames it over the target, so the target's name shows
// nothing but a whole record. A write that fails, or a close after a failed write,
// drops the temporary file and leaves the target as it was. A rewrite first removes
// the temporary files that saves killed half-way left in the folder: this user's,
// unlocked, at most one record long.
class TGameFile {
 public:
  TGameFile() = default;
  ~TGameFile();  // closes quietly
  TGameFile(const TGameFile&) = delete;
  TGameFile& operator=(const TGameFile&) = delete;

  // Binds the file to a path; closes quietly what was open.
  void Assign(const QString& path);
  // Opens the existing file for reading.
  void Reset();
  // Opens the file for a new content.
  void Rewrite();
  // Reads one whole record; fewer bytes than a record is "Read beyond end of file".
  void Read(void* record, std::size_t size);
  // Writes one whole record; fewer bytes stored than a record is "Disk full".
  void Write(const void* record, std::size_t size);
  // Closes the file; after a rewrite, puts the written content in place of the
  // target. Throws when that fails (the target then stays as it was).
  void Close();
  // Closes without reporting anything: the close after a failed step. An unfinished
  // rewrite is dropped.
  void CloseQuietly() noexcept;

 private:
  enum Mode { Closed, Reading, Writing };
  void discard() noexcept;

  QByteArray path_;    // as bound
  QByteArray target_;  // the file a rewrite replaces (symbolic links resolved)
  QByteArray temp_;    // the temporary file of a rewrite
  int fd_ = -1;        // the file as opened
  int tempFd_ = -1;
  bool failed_ = false;   // a write failed
  Mode mode_ = Closed;
};
