#include "platform/linux/KernelScheduler.h"

#include <dirent.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <string>

namespace zelkora {

namespace {
constexpr int kCapSysNice = 23;

bool hasCapSysNice() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("CapEff:", 0) == 0) {
      const unsigned long long caps = std::strtoull(line.c_str() + 7, nullptr, 16);
      return (caps >> kCapSysNice) & 1U;
    }
  }
  return false;
}
}  // namespace

std::vector<int> KernelScheduler::threads() {
  std::vector<int> tids;
  const int self = static_cast<int>(::getpid());
  if (DIR* task = ::opendir("/proc/self/task")) {
    while (dirent* entry = ::readdir(task)) {
      const int tid = std::atoi(entry->d_name);
      if (tid > 0 && tid != self) tids.push_back(tid);
    }
    ::closedir(task);
  }
  std::sort(tids.begin(), tids.end());
  tids.insert(tids.begin(), self);
  return tids;
}

int KernelScheduler::setPolicy(int tid, int policy, int realtimePriority) {
  sched_param param{};
  param.sched_priority = realtimePriority;
  // The realtime service marks its real-time threads reset-on-fork, and only a privileged
  // process may take that mark away: it is kept.
  const int current = ::sched_getscheduler(tid);
  if (current >= 0) policy |= current & SCHED_RESET_ON_FORK;
  return ::sched_setscheduler(tid, policy, &param) == 0 ? 0 : errno;
}

int KernelScheduler::setNice(int tid, int nice) {
  return ::setpriority(PRIO_PROCESS, static_cast<id_t>(tid), nice) == 0 ? 0 : errno;
}

ThreadScheduler::State KernelScheduler::state(int tid) {
  State s;
  s.policy = ::sched_getscheduler(tid) & ~SCHED_RESET_ON_FORK;
  errno = 0;
  s.nice = ::getpriority(PRIO_PROCESS, static_cast<id_t>(tid));
  return s;
}

bool KernelScheduler::mayLowerNiceTo(int nice) {
  if (hasCapSysNice()) return true;
  rlimit limit{};
  if (::getrlimit(RLIMIT_NICE, &limit) != 0) return false;
  // RLIMIT_NICE r allows nice levels down to 20 - r.
  return limit.rlim_cur == RLIM_INFINITY || 20 - static_cast<int64_t>(limit.rlim_cur) <= nice;
}

int KernelScheduler::limitRealtimeRun(int64_t usec) {
  rlimit limit{};
  limit.rlim_cur = limit.rlim_max = static_cast<rlim_t>(usec);
  return ::setrlimit(RLIMIT_RTTIME, &limit) == 0 ? 0 : errno;
}

}  // namespace zelkora
