#pragma once
// A deadline for the system calls the calling thread makes while it lives: from `ms` on,
// the thread is sent a signal with an empty handler, and again every few milliseconds
// (a signal that lands just before the call begins to wait is spent), until the deadline
// goes. A call that waits interruptibly then returns early (EINTR, or as the call does on
// a signal); everything else is untouched, and no signal comes after the deadline has
// gone.
//
// What it is for: closing a terminal device waits in the kernel (closing_wait, 30 s by
// default; changing it needs CAP_SYS_ADMIN) while output is queued or the UART's FIFO is
// full and the device holds the line off, and a USB serial driver's queue cannot even be
// discarded first. Every wait of that path ends on a signal, and the descriptor is closed
// all the same.

namespace zelkora {

class CallDeadline {
 public:
  // Between two signals after the first.
  static constexpr int RepeatMs = 5;

  explicit CallDeadline(int ms);
  ~CallDeadline();
  CallDeadline(const CallDeadline&) = delete;
  CallDeadline& operator=(const CallDeadline&) = delete;

  // False when the timer could not be had: then the calls wait as long as they would.
  bool armed() const { return armed_; }
  // The signal it sends (a real-time signal of its own, with an empty handler).
  static int signal();

 private:
  void* timer_ = nullptr;  // a timer_t; the first timer of a process is null
  bool created_ = false;
  bool armed_ = false;
};

}  // namespace zelkora
