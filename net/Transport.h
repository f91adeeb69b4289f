#pragma once

// The message transport between two copies of the game: the sender and the
// listener. It knows nothing of what the texts mean.
//
// Everything here runs on the GUI thread, with asynchronous sockets; nothing waits
// busily. A received message is handed to the current handler as one posted event,
// one at a time, in the order the frames were completed; none is handed over while
// a handler runs or while a send of this thread is under way.

#include "net/Listener.h"
#include "net/Sender.h"
