#include "platform/EndSignals.h"

#include <QtCore/QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int Ending[] = {SIGTERM, SIGHUP, SIGINT};

// The write end of the pipe, for the handler.
volatile sig_atomic_t writeEnd = -1;

// Only a write: the one thing a handler may safely do here.
void onSignal(int signal) {
  const int saved = errno;
  const unsigned char number = static_cast<unsigned char>(signal);
  if (writeEnd >= 0 && ::write(writeEnd, &number, 1) < 0) {
    // A full pipe already holds a signal for the thread to read.
  }
  errno = saved;
}

bool ignored(int signal) {
  struct sigaction now {};
  return ::sigaction(signal, nullptr, &now) == 0 && now.sa_handler == SIG_IGN;
}

void handle(int signal, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  ::sigaction(signal, &action, nullptr);
}

}  // namespace

EndSignals::EndSignals(QObject* parent) : QObject(parent) {
  if (::pipe2(fds_, O_NONBLOCK | O_CLOEXEC) != 0) return;
  writeEnd = fds_[1];
  notifier_ = new QSocketNotifier(fds_[0], QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, &EndSignals::readPipe);
  for (int i = 0; i < 3; ++i)
    if (!ignored(Ending[i])) {
      handle(Ending[i], onSignal);
      handled_[i] = true;
    }
}

EndSignals::~EndSignals() {
  for (int i = 0; i < 3; ++i)
    if (handled_[i]) handle(Ending[i], SIG_DFL);
  writeEnd = -1;
  delete notifier_;
  for (int fd : fds_)
    if (fd >= 0) ::close(fd);
}

void EndSignals::readPipe() {
  unsigned char numbers[16];
  ssize_t n;
  while ((n = ::read(fds_[0], numbers, sizeof numbers)) > 0)
    for (ssize_t i = 0; i < n; ++i) emit Requested(numbers[i]);
}

void EndSignals::EndAsSignalled(int signal) {
  handle(signal, SIG_DFL);
  ::raise(signal);
}
