/*
 * Wraps a message handler in two nested layers of error handling.
 */
#include "net/HandlerGuard.h"

#include <utility>

#include "platform/Exception.h"
#include "platform/Guard.h"

TMSGEvent GuardedHandler(TMSGEvent handler) {
  return [handler = std::move(handler)](QObject* sender, const QByteArray& from, const QByteArray& text,
                                        const QHostAddress& source) {
    // The socket error is caught inside Guarded, before it can reach the error box.
    Guarded([&] {
      try {
        handler(sender, from, text, source);
      } catch (const ESocketError&) {
      }
    });
  };
}
