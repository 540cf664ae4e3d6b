#include "platform/linux/LinuxProcessControl.h"

#include <sched.h>
#include <unistd.h>

#include <cstdio>
#include <utility>

#include "platform/linux/KernelScheduler.h"

namespace zelkora {

namespace {
constexpr int kIdleNice = 19;
constexpr int kHighNice = -10;
constexpr uint32_t kRealtimePriority = 1;

KernelScheduler& kernel() {
  static KernelScheduler scheduler;
  return scheduler;
}

const char* nameOf(PriorityClass c) {
  switch (c) {
    case PriorityClass::Idle:
      return "низкий (nice 19)";
    case PriorityClass::Normal:
      return "обычный (nice 0)";
    case PriorityClass::High:
      return "высокий (nice -10)";
    case PriorityClass::RealTime:
      return "реального времени (SCHED_RR)";
  }
  return "?";
}
}  // namespace

LinuxProcessControl::LinuxProcessControl() : LinuxProcessControl(kernel(), nullptr) {}

LinuxProcessControl::LinuxProcessControl(ThreadScheduler& scheduler, RealtimeService* service,
                                         Report report)
    : scheduler_(scheduler),
      service_(service),
      report_(report ? std::move(report) : [this](const std::string& line) { writeError(line); }) {}

std::string LinuxProcessControl::ReportLine(PriorityClass asked, PriorityClass got) {
  return std::string("приоритет: запрошен класс ") + nameOf(asked) + ", получен " + nameOf(got) +
         " (система не дала большего)";
}

void LinuxProcessControl::setPriorityClass(PriorityClass priority) {
  const PriorityClass got = apply(priority);
  if (got != priority) report_(ReportLine(priority, got));
}

PriorityClass LinuxProcessControl::apply(PriorityClass priority) {
  switch (priority) {
    case PriorityClass::RealTime:
      if (applyEach([this](int tid) { return realtime(tid); })) return PriorityClass::RealTime;
      return apply(PriorityClass::High);
    case PriorityClass::High:
      if (applyEach([this](int tid) { return ordinary(tid, kHighNice); })) {
        return PriorityClass::High;
      }
      return apply(PriorityClass::Normal);
    case PriorityClass::Normal:
      if (applyEach([this](int tid) { return ordinary(tid, 0); })) return PriorityClass::Normal;
      return current();
    case PriorityClass::Idle: {
      bool privileged = false;
      if (!mayLeaveIdle(privileged)) return apply(PriorityClass::Normal);
      const bool entered = applyEach([this, privileged](int tid) {
        if (privileged) return scheduler_.setPolicy(tid, SCHED_IDLE, 0) == 0;
        return ordinary(tid, kIdleNice);
      });
      return entered ? PriorityClass::Idle : current();
    }
  }
  return current();
}

// Runs `step` on every thread; true when it succeeded on all of them.
bool LinuxProcessControl::applyEach(const std::function<bool(int tid)>& step) {
  bool all = true;
  for (int tid : scheduler_.threads()) all = step(tid) && all;
  return all;
}

// The ordinary policy at `nice`: by the kernel, else by the realtime service.
bool LinuxProcessControl::ordinary(int tid, int nice) {
  if (scheduler_.setPolicy(tid, SCHED_OTHER, 0) == 0 && scheduler_.setNice(tid, nice) == 0) {
    return true;
  }
  return service_ != nullptr && service_->makeThreadHighPriority(tid, nice);
}

bool LinuxProcessControl::realtime(int tid) {
  const int lowest = sched_get_priority_min(SCHED_RR);
  if (scheduler_.setPolicy(tid, SCHED_RR, lowest) == 0) return true;
  if (service_ == nullptr) return false;
  // The service serves only a process that a runaway real-time thread cannot freeze.
  const std::optional<int64_t> limit = service_->realtimeRunLimitUsec();
  return limit && scheduler_.limitRealtimeRun(*limit) == 0 &&
         service_->makeThreadRealtime(tid, kRealtimePriority);
}

// Idle may be entered only where the way back to normal is open: the kernel allows it
// (then the real idle policy is used), or the realtime service grants a return to nice 0
// now, asked for the event thread (then nice 19, which the service can lift again).
bool LinuxProcessControl::mayLeaveIdle(bool& privileged) {
  privileged = scheduler_.mayLowerNiceTo(0);
  if (privileged) return true;
  const std::vector<int> tids = scheduler_.threads();
  return service_ != nullptr && !tids.empty() && service_->makeThreadHighPriority(tids[0], 0);
}

PriorityClass LinuxProcessControl::current() {
  const std::vector<int> tids = scheduler_.threads();
  if (tids.empty()) return PriorityClass::Normal;
  const ThreadScheduler::State s = scheduler_.state(tids[0]);
  if (s.policy == SCHED_RR || s.policy == SCHED_FIFO) return PriorityClass::RealTime;
  if (s.policy == SCHED_IDLE || s.nice >= 10) return PriorityClass::Idle;
  if (s.nice <= -5) return PriorityClass::High;
  return PriorityClass::Normal;
}

void LinuxProcessControl::writeError(const std::string& line) {
  const std::string text = "zelkora: " + line + "\n";
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

void LinuxProcessControl::exitNow(int status) {
  std::fflush(nullptr);
  ::_exit(status);
}

}  // namespace zelkora
