#pragma once

#include <QtCore/QString>

// The single-copy rule. A named system-wide event, taken by the first copy and
// never given back, is stood in for by a lock file named after the event in the
// user's runtime folder, held with fcntl locks until the process ends:
//  - the first copy takes a write lock and turns it into a read lock at once;
//  - a later copy fails to take the write lock, and then holds a read lock itself
//    for as long as it shows its refusal, so that any holder refuses every later
//    start, exactly like the event.
namespace SingleCopy {

// True when this process is the one copy that may run. Either way the lock stays
// held until the process ends.
bool Acquire(const QString& eventName);

// The lock file used for an event name.
QString LockPath(const QString& eventName);

}  // namespace SingleCopy
