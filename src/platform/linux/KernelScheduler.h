#pragma once
// The Linux scheduler calls behind ThreadScheduler: sched_setscheduler and setpriority on
// each thread (both act on one thread, not the process), /proc/self/task for the threads.

#include "platform/linux/ThreadScheduler.h"

namespace zelkora {

class KernelScheduler : public ThreadScheduler {
 public:
  std::vector<int> threads() override;
  int setPolicy(int tid, int policy, int realtimePriority) override;
  int setNice(int tid, int nice) override;
  State state(int tid) override;
  bool mayLowerNiceTo(int nice) override;
  int limitRealtimeRun(int64_t usec) override;
};

}  // namespace zelkora
