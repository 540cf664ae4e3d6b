// The priority classes on a scheduler with the kernel's rules for a privileged and an
// ordinary user, with and without the desktop's realtime service: what each thread ends
// up with, what the service was asked, and the line reported when a class was refused.

#include "platform/linux/LinuxProcessControl.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <cerrno>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zelkora::test {
namespace {

// The kernel's rules as sched_setscheduler(2) and setpriority(2) apply them to a process
// without CAP_SYS_NICE and with RLIMIT_NICE 0 and RLIMIT_RTPRIO 0 (an ordinary user), or
// to a privileged one.
class RuleScheduler : public ThreadScheduler {
 public:
  explicit RuleScheduler(bool privileged) : privileged_(privileged) {}
  std::vector<int> threads() override { return {500, 501}; }
  int setPolicy(int tid, int policy, int) override {
    State& s = threads_[tid];
    if (!privileged_ && (policy == SCHED_RR || policy == SCHED_FIFO)) return EPERM;
    // Leaving the idle policy counts as lowering the nice level from 20.
    if (!privileged_ && s.policy == SCHED_IDLE && policy != SCHED_IDLE) return EPERM;
    s.policy = policy;
    return 0;
  }
  int setNice(int tid, int nice) override {
    State& s = threads_[tid];
    if (!privileged_ && nice < s.nice) return EACCES;
    s.nice = nice;
    return 0;
  }
  State state(int tid) override { return threads_[tid]; }
  bool mayLowerNiceTo(int) override { return privileged_; }
  int limitRealtimeRun(int64_t usec) override {
    rttime = usec;
    return 0;
  }

  std::map<int, State> threads_{{500, {}}, {501, {}}};
  std::optional<int64_t> rttime;

 private:
  bool privileged_;
};

// The realtime service: absent, granting (it changes the threads as root does), granting
// only the nice levels, or refusing everything.
class RuleService : public RealtimeService {
 public:
  enum class Mode { Grants, NiceOnly, Refuses };
  RuleService(RuleScheduler& scheduler, Mode mode) : scheduler_(scheduler), mode_(mode) {}
  bool makeThreadHighPriority(int64_t tid, int32_t nice) override {
    asked.push_back("high " + std::to_string(tid) + " " + std::to_string(nice));
    if (mode_ == Mode::Refuses) return false;
    scheduler_.threads_[static_cast<int>(tid)] = {SCHED_OTHER, nice};
    return true;
  }
  bool makeThreadRealtime(int64_t tid, uint32_t priority) override {
    asked.push_back("realtime " + std::to_string(tid) + " " + std::to_string(priority));
    if (mode_ != Mode::Grants || scheduler_.rttime != 200000) return false;
    scheduler_.threads_[static_cast<int>(tid)] = {SCHED_RR, 0};
    return true;
  }
  std::optional<int64_t> realtimeRunLimitUsec() override { return 200000; }
  std::vector<std::string> asked;

 private:
  RuleScheduler& scheduler_;
  Mode mode_;
};

using C = PriorityClass;
using Mode = RuleService::Mode;
using State = ThreadScheduler::State;

struct Case {
  const char* name;
  bool privileged;
  std::optional<Mode> service;  // none: no service on the bus
  std::vector<C> asked;
  State expected;                     // of both threads, after the last class asked
  std::vector<std::string> reported;  // the lines, each "asked>got"
};

std::string Report(C asked, C got) {
  return LinuxProcessControl::ReportLine(asked, got);
}

TEST(LinuxProcessControlTest, EveryClassForEveryKindOfUser) {
  const Case cases[] = {
      {"root high", true, std::nullopt, {C::High}, {SCHED_OTHER, -10}, {}},
      {"root idle", true, std::nullopt, {C::High, C::Idle}, {SCHED_IDLE, -10}, {}},
      {"root idle then normal", true, std::nullopt, {C::Idle, C::Normal}, {SCHED_OTHER, 0}, {}},
      {"root real time", true, std::nullopt, {C::RealTime}, {SCHED_RR, 0}, {}},
      {"root real time then high",
       true,
       std::nullopt,
       {C::RealTime, C::High},
       {SCHED_OTHER, -10},
       {}},
      {"user, no service: high",
       false,
       std::nullopt,
       {C::High},
       {SCHED_OTHER, 0},
       {Report(C::High, C::Normal)}},
      {"user, no service: real time",
       false,
       std::nullopt,
       {C::RealTime},
       {SCHED_OTHER, 0},
       {Report(C::RealTime, C::Normal)}},
      {"user, no service: idle is not entered",
       false,
       std::nullopt,
       {C::Idle, C::Normal},
       {SCHED_OTHER, 0},
       {Report(C::Idle, C::Normal)}},
      {"user, service: high", false, Mode::Grants, {C::High}, {SCHED_OTHER, -10}, {}},
      {"user, service: idle then normal",
       false,
       Mode::Grants,
       {C::Idle, C::Normal},
       {SCHED_OTHER, 0},
       {}},
      {"user, service: idle", false, Mode::Grants, {C::High, C::Idle}, {SCHED_OTHER, 19}, {}},
      {"user, service: real time", false, Mode::Grants, {C::RealTime}, {SCHED_RR, 0}, {}},
      {"user, service without real time",
       false,
       Mode::NiceOnly,
       {C::RealTime},
       {SCHED_OTHER, -10},
       {Report(C::RealTime, C::High)}},
      {"user, refusing service: high",
       false,
       Mode::Refuses,
       {C::High},
       {SCHED_OTHER, 0},
       {Report(C::High, C::Normal)}},
      {"user, refusing service: idle",
       false,
       Mode::Refuses,
       {C::Idle},
       {SCHED_OTHER, 0},
       {Report(C::Idle, C::Normal)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RuleScheduler scheduler(c.privileged);
    std::optional<RuleService> service;
    if (c.service) service.emplace(scheduler, *c.service);
    std::vector<std::string> lines;
    LinuxProcessControl process(scheduler, service ? &*service : nullptr,
                                [&lines](const std::string& line) { lines.push_back(line); });
    for (C asked : c.asked) process.setPriorityClass(asked);
    for (int tid : scheduler.threads()) {
      EXPECT_EQ(scheduler.state(tid).policy, c.expected.policy) << tid;
      EXPECT_EQ(scheduler.state(tid).nice, c.expected.nice) << tid;
    }
    EXPECT_EQ(lines, c.reported);
  }
}

TEST(LinuxProcessControlTest, TheServiceIsAskedForEachThreadTheKernelRefused) {
  RuleScheduler scheduler(false);
  RuleService service(scheduler, Mode::Grants);
  LinuxProcessControl process(scheduler, &service, [](const std::string&) {});
  process.setPriorityClass(C::High);
  EXPECT_EQ(service.asked, (std::vector<std::string>{"high 500 -10", "high 501 -10"}));
  service.asked.clear();
  // Idle first makes sure of the way back, on the event thread.
  process.setPriorityClass(C::Idle);
  EXPECT_EQ(service.asked, std::vector<std::string>{"high 500 0"});
  service.asked.clear();
  process.setPriorityClass(C::RealTime);
  EXPECT_EQ(scheduler.rttime, 200000) << "the run limit the service asks for, set first";
  EXPECT_EQ(service.asked, (std::vector<std::string>{"realtime 500 1", "realtime 501 1"}));
}

TEST(LinuxProcessControlTest, TheReportNamesBothClasses) {
  EXPECT_EQ(LinuxProcessControl::ReportLine(C::High, C::Normal),
            "приоритет: запрошен класс высокий (nice -10), получен обычный (nice 0) "
            "(система не дала большего)");
}

}  // namespace
}  // namespace zelkora::test
