#pragma once
// Priority classes on the Linux scheduler, for every thread of the process:
//   idle       SCHED_IDLE where the process may leave it again by itself, else nice 19
//              where the realtime service can bring it back; otherwise not entered
//   normal     SCHED_OTHER, nice 0
//   high       SCHED_OTHER, nice -10
//   real time  SCHED_RR at the lowest real-time priority
// Where the kernel refuses a class to an ordinary user, the desktop's realtime service is
// asked; where that is absent or refuses too, the nearest class the process may have is
// taken (real time -> high -> normal), and one line on stderr says which class was asked
// for and which is in force. A class is never entered that could not be left: an ordinary
// user cannot lower the nice level again by himself, so a relay put to idle would stay
// starved under load whatever the operator chose later.

#include <functional>
#include <string>

#include "platform/ProcessControl.h"
#include "platform/RealtimeService.h"
#include "platform/linux/ThreadScheduler.h"

namespace zelkora {

class LinuxProcessControl : public ProcessControl {
 public:
  using Report = std::function<void(const std::string& line)>;

  // The kernel's scheduler and no realtime service.
  LinuxProcessControl();
  // Reports go to writeError unless `report` takes them.
  LinuxProcessControl(ThreadScheduler& scheduler, RealtimeService* service, Report report = {});
  LinuxProcessControl(const LinuxProcessControl&) = delete;
  LinuxProcessControl& operator=(const LinuxProcessControl&) = delete;

  void setPriorityClass(PriorityClass priority) override;
  void exitNow(int status) override;
  // The line after the program's name: "zelkora: <line>".
  void writeError(const std::string& line) override;

  // The class the event thread is in now, as the scheduler reports it.
  PriorityClass current();
  // The report line for a class asked for and the one in force (after "zelkora: ").
  static std::string ReportLine(PriorityClass asked, PriorityClass got);

 private:
  PriorityClass apply(PriorityClass priority);
  bool applyEach(const std::function<bool(int tid)>& step);
  bool ordinary(int tid, int nice);
  bool realtime(int tid);
  bool mayLeaveIdle(bool& privileged);

  ThreadScheduler& scheduler_;
  RealtimeService* service_;
  Report report_;
};

}  // namespace zelkora
