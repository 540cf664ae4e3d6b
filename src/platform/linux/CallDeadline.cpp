#include "platform/linux/CallDeadline.h"

#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <mutex>

namespace zelkora {

namespace {

void ignoreDeadline(int) {}

// Installed once, before the first timer can send it, whose default action would end the
// process; without SA_RESTART, so that the call it lands in returns instead of resuming.
void installHandler() {
  static std::once_flag once;
  std::call_once(once, [] {
    struct sigaction action {};
    action.sa_handler = ignoreDeadline;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    ::sigaction(CallDeadline::signal(), &action, nullptr);
  });
}

timespec fromMs(int ms) {
  return {ms / 1000, static_cast<long>(ms % 1000) * 1000000L};
}

}  // namespace

int CallDeadline::signal() {
  return SIGRTMIN + 5;
}

CallDeadline::CallDeadline(int ms) {
  installHandler();
  sigevent event{};
  event.sigev_notify = SIGEV_THREAD_ID;
  event.sigev_signo = signal();
  // The thread's id (sigev_notify_thread_id in newer C libraries).
  event._sigev_un._tid = ::gettid();
  timer_t timer{};
  if (::timer_create(CLOCK_MONOTONIC, &event, &timer) != 0) return;
  timer_ = timer;
  created_ = true;
  itimerspec when{};
  // A zero value would disarm the timer: the earliest deadline is a nanosecond away.
  when.it_value = ms > 0 ? fromMs(ms) : timespec{0, 1};
  when.it_interval = fromMs(RepeatMs);
  armed_ = ::timer_settime(timer, 0, &when, nullptr) == 0;
}

// A signal already on its way reaches the empty handler as this returns, or goes with the
// timer: none is left to land in a later call.
CallDeadline::~CallDeadline() {
  if (created_) ::timer_delete(static_cast<timer_t>(timer_));
}

}  // namespace zelkora
