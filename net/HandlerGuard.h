#pragma once

// The error guard of the network message handlers, applied where the window code
// attaches them to the listener (which runs them as they are).

#include "net/Transport.h"

// `handler` inside the error guard: a send that fails inside it ends it without a
// word to the user (the partner then hears nothing more, and the user ends the
// wait); any other error shows in the error box and ends it.
TMSGEvent GuardedHandler(TMSGEvent handler);
