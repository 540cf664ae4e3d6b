#pragma once
// The event loop of the simulated world: a virtual clock, timers, posted calls and
// one-shot events of the simulated devices, run in time order (ties in the order they
// were scheduled). Nested loops (a message box answered after a while) simply advance
// the same clock; time never runs backwards. A timer is never ticked again while its own
// tick is still running, as with the real loop.
//
// Events belong to the world (devices, cables, what a test scripts) or to the program's
// event thread (its timers, its posted calls, the notices it wakes up for). A simulated
// system call that blocks holds the program's thread: the world goes on, and what the
// program would have done meanwhile waits until the call returns, then runs late.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <utility>

#include "platform/EventLoop.h"

namespace zelkora::sim {

class SimLoop : public EventLoop {
 public:
  SimLoop();
  ~SimLoop() override;

  std::unique_ptr<Timer> createTimer() override;
  void post(std::function<void()> call) override;
  void post(PostedCall& call) override;
  void yield() override;
  // Virtual time passes while it waits.
  bool waitUntil(const std::function<bool()>& done, int timeoutMs) override {
    return runUntil(done, timeoutMs);
  }
  WatchId watchFd(int fd, Watch kind, std::function<void()> ready) override;
  void setWatchEnabled(WatchId id, bool enabled) override;
  void unwatchFd(WatchId id) override;
  int64_t nowMs() const override { return now_ / 1000; }

  enum class Thread { World, Program };

  // Microsecond clock for devices that time single characters.
  int64_t nowUs() const { return now_; }
  // Schedules `call` at an absolute time (µs) on `thread`; returns a handle for cancel().
  uint64_t callAtUs(int64_t atUs, std::function<void()> call, Thread thread = Thread::World);
  uint64_t callAfterMs(int64_t ms, std::function<void()> call) {
    return callAtUs(now_ + ms * 1000, std::move(call));
  }
  void cancel(uint64_t handle);

  // The program's thread is held in a system call until `done` holds (looked at after
  // every event of the world) or `limitUs` has passed; returns the time it was held, with
  // `heldBeforeUs` of the same system call added.
  int64_t holdProgramThread(const std::function<bool()>& done, int64_t limitUs,
                            int64_t heldBeforeUs = 0);
  // The longest time the program's thread has been held so far (µs).
  int64_t longestHoldUs() const { return longestHoldUs_; }

  // Runs everything due up to now + ms, then leaves the clock there.
  void advance(int64_t ms);
  void advanceUs(int64_t us);
  // Advances until `done` holds (checked after every event) or `limitMs` has passed;
  // true when `done` held.
  bool runUntil(const std::function<bool()>& done, int64_t limitMs);
  // Runs what is due now, posted calls included.
  void settle() { advanceUs(0); }
  size_t pendingEvents() const { return agenda_.size(); }
  // Timers that exist, and those of them that run.
  size_t timers() const { return timers_.size(); }
  size_t runningTimers() const;

 private:
  class SimTimer;
  using Key = std::pair<int64_t, uint64_t>;  // time, sequence
  struct Event {
    std::function<void()> call;
    Thread thread;
  };
  void forget(PostedCall& call) override { cancel(mark(call)); }
  // Runs the next event due by `limitUs` (of the world only, when `worldOnly`).
  bool runNext(int64_t limitUs, bool worldOnly = false);

  int64_t now_ = 0;
  uint64_t seq_ = 0;
  int64_t longestHoldUs_ = 0;
  std::map<Key, Event> agenda_;
  std::map<uint64_t, Key> handles_;
  std::set<SimTimer*> timers_;
  friend class SimTimer;
};

}  // namespace zelkora::sim
