/*
 * Turns termination signals into an event of the loop. BlockEarly blocks SIGTERM, SIGINT and
 * SIGHUP, so they stay pending for a signalfd. The constructor opens the signalfd and two eventfds
 * and starts watch() on a thread, which polls the signalfd and the stop eventfd. The first signal
 * is passed on through wake_, whose watch runs the handler on the event thread; a later one ends
 * the process from the thread through endBy. The destructor stops and joins the thread before
 * unwatching and closing the descriptors.
 */
#include "platform/linux/TerminationSignals.h"

#include <poll.h>
#include <signal.h>
#include <string.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>

namespace zelkora {

namespace {

sigset_t terminationSet() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGHUP);
  return set;
}

void writeText(int fd, const std::string& text) {
  (void)!::write(fd, text.data(), text.size());
}

// Ends the process as the signal itself would have: the default action, so that the
// parent sees which signal ended it.
[[noreturn]] void endBy(int signo) {
  // sigabbrev_np omits the SIG prefix and returns null for an unknown number, hence the "?".
  const char* name = ::sigabbrev_np(signo);
  writeText(STDERR_FILENO, std::string("zelkora: второй сигнал SIG") + (name ? name : "?") +
                               ": работа прервана, настройки могут быть не сохранены\n");
  ::signal(signo, SIG_DFL);
  // The signal is blocked in every thread, so this thread must unblock it for raise to act; 128
  // plus the number is the exit status if raise returns.
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signo);
  ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
  ::raise(signo);
  ::_exit(128 + signo);
}

}  // namespace

void TerminationSignals::BlockEarly() {
  const sigset_t set = terminationSet();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

TerminationSignals::TerminationSignals(EventLoop& loop, std::function<void()> onSignal)
    : loop_(loop) {
  const sigset_t set = terminationSet();
  // A signalfd reports only blocked signals, which is why BlockEarly must run before any thread
  // starts.
  signals_ = ::signalfd(-1, &set, SFD_CLOEXEC);
  wake_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  stop_ = ::eventfd(0, EFD_CLOEXEC);
  // If any descriptor failed, no watch and no thread are set up; the destructor closes the ones
  // that opened.
  if (signals_ < 0 || wake_ < 0 || stop_ < 0) return;
  watch_ = loop_.watchFd(wake_, EventLoop::Watch::Read, [this, callback = std::move(onSignal)] {
    uint64_t count = 0;
    // The read resets the eventfd's counter, so the watch stops firing.
    if (::read(wake_, &count, sizeof count) == static_cast<ssize_t>(sizeof count)) callback();
  });
  watching_ = true;
  thread_ = std::thread([this] { watch(); });
}

TerminationSignals::~TerminationSignals() {
  // Writing to stop_ makes poll report fds[1], and the thread returns before the join.
  if (thread_.joinable()) {
    const uint64_t one = 1;
    (void)!::write(stop_, &one, sizeof one);
    thread_.join();
  }
  // watching_ records the watch separately from watch_, whose initial 0 may be a real id.
  if (watching_) loop_.unwatchFd(watch_);
  for (int fd : {signals_, wake_, stop_}) {
    if (fd >= 0) ::close(fd);
  }
}

void TerminationSignals::watch() {
  bool first = true;
  while (true) {
    pollfd fds[2] = {{signals_, POLLIN, 0}, {stop_, POLLIN, 0}};
    // EINTR is retried; any other poll failure ends the thread.
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (fds[1].revents != 0) return;
    signalfd_siginfo info{};
    if (::read(signals_, &info, sizeof info) != static_cast<ssize_t>(sizeof info)) continue;
    // The process ends from this thread, so a second signal works while the event thread is busy.
    if (!first) endBy(static_cast<int>(info.ssi_signo));
    first = false;
    const uint64_t one = 1;
    (void)!::write(wake_, &one, sizeof one);
  }
}

}  // namespace zelkora
