#pragma once
// The kernel's scheduler as the process priority uses it: the threads of this process,
// each one's policy and nice level, and what an unprivileged process may do. Every call
// answers 0 or the errno of the kernel's refusal. Tests put a scheduler with the rules of
// a privileged or an ordinary user here.

#include <cstdint>
#include <vector>

namespace zelkora {

class ThreadScheduler {
 public:
  struct State {
    int policy = 0;  // SCHED_OTHER, SCHED_IDLE, SCHED_RR ...
    int nice = 0;
  };

  virtual ~ThreadScheduler() = default;
  // The thread ids of this process, the event thread (the process id) first.
  virtual std::vector<int> threads() = 0;
  virtual int setPolicy(int tid, int policy, int realtimePriority) = 0;
  virtual int setNice(int tid, int nice) = 0;
  virtual State state(int tid) = 0;
  // Whether the kernel lets this process lower its nice level to `nice` by itself
  // (CAP_SYS_NICE, or RLIMIT_NICE): what leaving a low class needs.
  virtual bool mayLowerNiceTo(int nice) = 0;
  // Sets RLIMIT_RTTIME, as the realtime service asks of the processes it serves.
  virtual int limitRealtimeRun(int64_t usec) = 0;
};

}  // namespace zelkora
