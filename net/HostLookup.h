#pragma once

// The name lookup of a send: one asynchronous step from the partner's host name
// (or dotted address) to the IPv4 address a connection is made to. It never
// blocks the thread that starts it, and it is bounded in time. A name of the
// local network ("alpha.local") that the system cannot resolve (no mDNS in its
// resolver) is asked of the Avahi daemon next, within the daemon's own bound.
//
// Errors: "Host Lookup Failed" (the name is unknown, the lookup failed or took
// longer than its bound), "Null Remote Address" (the name has no IPv4 address).

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QTimer>

#include <functional>
#include <memory>

class AvahiHostLookup;

class HostLookup : public QObject {
 public:
  struct Result {
    quint32 address = 0;  // IPv4, host order; valid when error is empty
    QString error;
  };
  using Done = std::function<void(const Result&)>;

  explicit HostLookup(QObject* parent = nullptr);
  ~HostLookup() override;

  // Starts the lookup of `host`. `done` runs once on this thread: at once for a
  // dotted address or a text that names nothing, else from the event loop when
  // the system answers or `timeoutMs` has passed (and, for a name of the local
  // network that the system could not resolve, when the daemon has answered or
  // its bound has passed). A new start abandons the last.
  void Start(const QString& host, int timeoutMs, Done done);
  // Abandons a lookup under way: its `done` never runs.
  void Abort();

 private:
  // The lookup ends with r: everything of it stops, and `done` runs.
  void finish(const Result& r);
  // The system's lookup failed with r: ask the daemon for a local network name,
  // else give r.
  void systemFailed(const Result& r);
  QString host_;
  std::unique_ptr<AvahiHostLookup> avahi_;
  int id_ = -1;
  QTimer timer_;
  Done done_;
};
