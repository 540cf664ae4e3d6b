#pragma once
// The event thread's loop as the core sees it: timers, posted calls, file-descriptor
// watches and a single-pass dispatch for code that must let events through while it waits.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace zelkora {

// A periodic timer in the manner of a form timer: it ticks every Interval ms while
// Enabled. Enabling a stopped timer starts a fresh period; enabling a running one changes
// nothing. Changing the interval of a running timer restarts its period.
class Timer {
 public:
  virtual ~Timer() = default;
  virtual void setInterval(int ms) = 0;
  virtual int interval() const = 0;
  virtual void setEnabled(bool enabled) = 0;
  virtual bool enabled() const = 0;

  std::function<void()> onTick;
  std::string Tag;  // free text for the owner
};

class EventLoop;

// A call made once and posted again and again at no cost per post (no allocation): for
// what the event thread posts for every block it relays. It waits in the loop's queue at
// most once at a time, in the order of posts like any posted call; posting it while it
// waits changes nothing. withdraw() takes it out of the queue, and so does its end, so a
// call never runs after its owner is gone. It must not outlive the loop it is posted to.
class PostedCall {
 public:
  explicit PostedCall(std::function<void()> run) : run_(std::move(run)) {}
  ~PostedCall() { withdraw(); }
  PostedCall(const PostedCall&) = delete;
  PostedCall& operator=(const PostedCall&) = delete;

  bool waiting() const { return loop_ != nullptr; }
  void withdraw();

 private:
  friend class EventLoop;
  std::function<void()> run_;
  EventLoop* loop_ = nullptr;  // the loop it waits in
  uint64_t mark_ = 0;          // the loop's own note of where it waits
};

class EventLoop {
 public:
  enum class Watch { Read, Write };
  using WatchId = int;

  virtual ~EventLoop() = default;
  virtual std::unique_ptr<Timer> createTimer() = 0;
  // Runs `call` on the event thread after what is already pending.
  virtual void post(std::function<void()> call) = 0;
  // The same for a call made once; nothing when it is already waiting.
  virtual void post(PostedCall& call) = 0;
  // Dispatches every event that is pending now, once, and returns (a "DoEvents").
  virtual void yield() = 0;
  // Runs the loop in a nested level, as a modal box does, until `done` holds or
  // `timeoutMs` has passed; true when `done` held. For an operation that must answer at
  // once but waits on the outside world (a network port's connection at open).
  virtual bool waitUntil(const std::function<bool()>& done, int timeoutMs) = 0;
  // Calls `ready` on the event thread whenever `fd` is readable (or writable). A watch
  // starts enabled; a disabled watch costs nothing while the descriptor is ready.
  virtual WatchId watchFd(int fd, Watch kind, std::function<void()> ready) = 0;
  virtual void setWatchEnabled(WatchId id, bool enabled) = 0;
  virtual void unwatchFd(WatchId id) = 0;
  // Monotonic milliseconds.
  virtual int64_t nowMs() const = 0;

 protected:
  // For loops: `call` waits here from now on, with the loop's note of where.
  void enqueued(PostedCall& call, uint64_t mark) {
    call.loop_ = this;
    call.mark_ = mark;
  }
  static uint64_t mark(const PostedCall& call) { return call.mark_; }
  // Runs a call taken from the queue; it may be posted again while it runs.
  static void runPosted(PostedCall& call) {
    call.loop_ = nullptr;
    call.run_();
  }
  // Takes `call`, which waits here, out of the queue.
  virtual void forget(PostedCall& call) = 0;
  friend class PostedCall;
};

inline void PostedCall::withdraw() {
  if (loop_ == nullptr) return;
  loop_->forget(*this);
  loop_ = nullptr;
}

}  // namespace zelkora
