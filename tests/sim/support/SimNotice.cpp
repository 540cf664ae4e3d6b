/*
 * Delivers a driver notice on the program thread after a latency, with at most one event pending
 * in scheduled_. poke() queues it when enabled and the condition holds; fire() rechecks both,
 * calls back and, for a level notice, pokes again.
 */
#include "sim/support/SimNotice.h"

#include "sim/support/SimLoop.h"

namespace zelkora::sim {

SimNotice::SimNotice(SimLoop& loop, Kind kind, const int64_t& latencyUs,
                     std::function<bool()> condition)
    : loop_(loop), kind_(kind), latencyUs_(latencyUs), condition_(std::move(condition)) {}

void SimNotice::setEnabled(bool on) {
  enabled_ = on;
  if (on) {
    if (kind_ == Kind::Level) poke();
  } else {
    cancel();
  }
}

void SimNotice::poke() {
  if (!enabled_ || scheduled_ != 0 || !condition_()) return;
  scheduled_ = loop_.callAtUs(
      loop_.nowUs() + latencyUs_, [this] { fire(); }, SimLoop::Thread::Program);
}

void SimNotice::cancel() {
  if (scheduled_ != 0) loop_.cancel(scheduled_);
  scheduled_ = 0;
}

void SimNotice::fire() {
  // Cleared first, so the callback may poke again.
  scheduled_ = 0;
  if (!enabled_ || !condition_() || !callback_) return;
  callback_();
  if (kind_ == Kind::Level) poke();
}

}  // namespace zelkora::sim
