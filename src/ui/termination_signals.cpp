/*
 * Routes SIGTERM and SIGINT onto the Qt event loop. The handler writes one byte per signal to a
 * socket pair, a QSocketNotifier wakes the loop, and deliver() calls the callback once per byte
 * read. The destructor restores the previous handlers and closes the sockets. The descriptors are
 * a single global pair, so only one instance may exist at a time.
 */
#include "ui/termination_signals.hpp"

#include <sys/socket.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>
#include <ostream>

#include "ui/guarded.hpp"

namespace ks {

namespace {

// The handler may only do async-signal-safe work: it writes one byte to a socket that the
// event loop watches. [0] is written by the handler, [1] read by the loop.
int wake_fds[2] = {-1, -1};

extern "C" void on_termination_signal(int) {
  // write may change errno, which the interrupted code may be reading, so errno is restored before
  // returning.
  const int saved = errno;
  const char byte = 1;
  [[maybe_unused]] const auto written = ::write(wake_fds[0], &byte, 1);
  errno = saved;
}

}  // namespace

TerminationSignals::TerminationSignals(std::function<void()> on_signal, std::ostream& console,
                                       QObject* parent)
    : QObject(parent), on_signal_(std::move(on_signal)) {
  // The sockets are non-blocking, so a full buffer drops the byte instead of stalling the handler,
  // and deliver's loop ends once the socket is drained.
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, wake_fds) != 0) {
    console << "Could not watch for termination signals; they will end the program at once."
            << std::endl;
    return;
  }
  notifier_ = new QSocketNotifier(wake_fds[1], QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, guarded(this, [this] { deliver(); }));

  struct sigaction action {};
  action.sa_handler = on_termination_signal;
  sigemptyset(&action.sa_mask);
  // With SA_RESTART, calls interrupted by the signal resume instead of failing with EINTR.
  action.sa_flags = SA_RESTART;
  ::sigaction(SIGTERM, &action, &previous_term_);
  ::sigaction(SIGINT, &action, &previous_int_);
  installed_ = true;
}

TerminationSignals::~TerminationSignals() {
  if (!installed_) return;
  ::sigaction(SIGTERM, &previous_term_, nullptr);
  ::sigaction(SIGINT, &previous_int_, nullptr);
  delete notifier_;
  ::close(wake_fds[0]);
  ::close(wake_fds[1]);
  wake_fds[0] = wake_fds[1] = -1;
}

void TerminationSignals::deliver() {
  char bytes[16];
  ssize_t count = 0;
  while ((count = ::read(wake_fds[1], bytes, sizeof bytes)) > 0) {
    for (ssize_t i = 0; i < count; ++i) on_signal_();
  }
}

}  // namespace ks
