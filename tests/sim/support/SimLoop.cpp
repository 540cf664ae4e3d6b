/*
 * Runs the simulated event loop. Every timer tick, posted call and world event sits in agenda_,
 * ordered by due time and then by sequence number, and handles_ maps each handle back to its key
 * so cancel() can find it. runNext() is the one step every driver uses: it moves the clock to the
 * event, removes the event from both maps, then runs it, so the event may schedule or cancel
 * others. advance, runUntil, yield and holdProgramThread differ only in which events they let run
 * and where they leave the clock.
 */
#include "sim/support/SimLoop.h"

#include <cstdlib>
#include <stdexcept>

namespace zelkora::sim {

class SimLoop::SimTimer : public Timer {
 public:
  explicit SimTimer(SimLoop& loop) : loop_(&loop) { loop.timers_.insert(this); }
  ~SimTimer() override {
    if (loop_ != nullptr) {
      stop();
      loop_->timers_.erase(this);
    }
  }
  // A running timer restarts its period from now: at 5 ms, setting 20 ms makes the next tick due
  // at 25 ms.
  void setInterval(int ms) override {
    interval_ = ms;
    if (enabled_) {
      stop();
      start();
    }
  }
  int interval() const override { return interval_; }
  void setEnabled(bool enabled) override {
    if (enabled == enabled_) return;
    if (enabled) {
      start();
    } else {
      stop();
    }
  }
  bool enabled() const override { return enabled_; }
  // Called by the loop's destructor; afterwards the timer reads as disabled and its destructor
  // skips the loop.
  void detach() {
    loop_ = nullptr;
    enabled_ = false;
  }

 private:
  void start() {
    enabled_ = true;
    schedule(loop_->now_ + static_cast<int64_t>(interval_) * 1000);
  }
  void stop() {
    enabled_ = false;
    if (handle_ != 0) loop_->cancel(handle_);
    handle_ = 0;
  }
  void schedule(int64_t atUs) {
    // The event carries its own due time so fire() plans the next tick from the schedule, not the
    // clock; on the program thread, a held thread delays it.
    handle_ = loop_->callAtUs(
        atUs, [this, atUs] { fire(atUs); }, Thread::Program);
  }
  void fire(int64_t dueUs) {
    // The event that called this is already gone from the agenda.
    handle_ = 0;
    if (!enabled_) return;
    const int64_t period = std::max<int64_t>(1, interval_) * 1000;
    int64_t next = dueUs + period;
    // Ticks missed while the thread was held collapse into one: due 10 ms, period 10 ms, now 35 ms
    // gives 45 ms rather than 20 ms.
    if (next <= loop_->now_) next = loop_->now_ + period;
    // Rescheduled before the tick runs, so onTick may stop or retune the timer and cancel this new
    // event.
    schedule(next);
    // A tick that runs the loop again can reach this timer; ticking_ skips that nested tick while
    // the timer stays scheduled.
    if (ticking_ || !onTick) return;
    ticking_ = true;
    onTick();
    ticking_ = false;
  }

  SimLoop* loop_;
  int interval_ = 0;
  bool enabled_ = false;
  bool ticking_ = false;
  uint64_t handle_ = 0;
};

SimLoop::SimLoop() = default;

SimLoop::~SimLoop() {
  for (SimTimer* t : timers_) t->detach();
}

size_t SimLoop::runningTimers() const {
  size_t running = 0;
  for (const SimTimer* t : timers_) running += t->enabled() ? 1 : 0;
  return running;
}

std::unique_ptr<Timer> SimLoop::createTimer() {
  return std::make_unique<SimTimer>(*this);
}

void SimLoop::post(std::function<void()> call) {
  callAtUs(now_, std::move(call), Thread::Program);
}

// Waits as a posted event whose handle is its mark: withdrawing it cancels the event.
void SimLoop::post(PostedCall& call) {
  if (call.waiting()) return;
  enqueued(call, callAtUs(
                     now_, [&call] { runPosted(call); }, Thread::Program));
}

uint64_t SimLoop::callAtUs(int64_t atUs, std::function<void()> call, Thread thread) {
  // Handles start at 1, leaving 0 to mean none for timers and notices.
  const uint64_t handle = ++seq_;
  // Past times are clamped to now so the clock never runs backwards; the sequence number keeps
  // ties in scheduling order.
  const Key key{std::max(atUs, now_), handle};
  agenda_.emplace(key, Event{std::move(call), thread});
  handles_.emplace(handle, key);
  return handle;
}

void SimLoop::cancel(uint64_t handle) {
  auto it = handles_.find(handle);
  // Unknown, already-run or 0 handles are ignored.
  if (it == handles_.end()) return;
  agenda_.erase(it->second);
  handles_.erase(it);
}

bool SimLoop::runNext(int64_t limitUs, bool worldOnly) {
  // With worldOnly, program-thread events are skipped in place, so they run in order once the hold
  // ends.
  auto it = agenda_.begin();
  while (worldOnly && it != agenda_.end() && it->second.thread == Thread::Program) ++it;
  if (it == agenda_.end() || it->first.first > limitUs) return false;
  now_ = std::max(now_, it->first.first);
  // Moved out and erased before running, so the call may cancel its own handle or schedule more.
  std::function<void()> call = std::move(it->second.call);
  handles_.erase(it->first.second);
  agenda_.erase(it);
  call();
  return true;
}

int64_t SimLoop::holdProgramThread(const std::function<bool()>& done, int64_t limitUs,
                                   int64_t heldBeforeUs) {
  // heldBeforeUs backdates the start so a call held in pieces reports its total.
  const int64_t begin = now_ - heldBeforeUs;
  const int64_t target = now_ + std::max<int64_t>(limitUs, 0);
  while (!done() && runNext(target, true)) {
  }
  // If done never held, the thread stays held for the full limit even when the world went quiet
  // earlier.
  if (!done()) now_ = std::max(now_, target);
  longestHoldUs_ = std::max(longestHoldUs_, now_ - begin);
  return now_ - begin;
}

void SimLoop::yield() {
  // One pass over what is due now: events scheduled by this pass wait for the next one.
  const uint64_t last = seq_;
  while (!agenda_.empty()) {
    auto it = agenda_.begin();
    // With seq_ 7 at entry, an event scheduled during the pass gets 8 and waits for the next pass.
    if (it->first.first > now_ || it->first.second > last) break;
    runNext(now_);
  }
}

void SimLoop::advanceUs(int64_t us) {
  const int64_t target = now_ + us;
  while (runNext(target)) {
  }
  // The clock always ends at the target, even when the agenda empties early.
  if (now_ < target) now_ = target;
}

void SimLoop::advance(int64_t ms) {
  advanceUs(ms * 1000);
}

bool SimLoop::runUntil(const std::function<bool()>& done, int64_t limitMs) {
  const int64_t target = now_ + limitMs * 1000;
  if (done()) return true;
  while (runNext(target)) {
    if (done()) return true;
  }
  if (now_ < target) now_ = target;
  return done();
}

EventLoop::WatchId SimLoop::watchFd(int, Watch, std::function<void()>) {
  throw std::logic_error("the simulated world has no file descriptors");
}
void SimLoop::setWatchEnabled(WatchId, bool) {}
void SimLoop::unwatchFd(WatchId) {}

}  // namespace zelkora::sim
