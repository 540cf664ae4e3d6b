#pragma once
// SIGTERM, SIGINT and SIGHUP: blocked for the whole process and read by a thread of their
// own. The first one becomes an ordinary event of the loop, so that its handler runs on
// the event thread (inside a modal box's nested loop too) and may do anything an event
// handler may: end the program in order. A second one ends the process at once, whatever
// the event thread is doing meanwhile (reading a long file, waiting for a lock).

#include <functional>
#include <thread>

#include "platform/EventLoop.h"

namespace zelkora {

class TerminationSignals {
 public:
  // Blocks the signals for the calling thread and every thread started after it: call it
  // first in main().
  static void BlockEarly();

  TerminationSignals(EventLoop& loop, std::function<void()> onSignal);
  ~TerminationSignals();
  TerminationSignals(const TerminationSignals&) = delete;
  TerminationSignals& operator=(const TerminationSignals&) = delete;

 private:
  // The thread: waits for signals until told to stop.
  void watch();

  EventLoop& loop_;
  int signals_ = -1;  // signalfd
  int wake_ = -1;     // eventfd: the thread tells the event thread of the first signal
  int stop_ = -1;     // eventfd: the destructor tells the thread to end
  EventLoop::WatchId watch_ = 0;
  bool watching_ = false;
  std::thread thread_;
};

}  // namespace zelkora
