// Chooses the priority classes named on its command line, one after the other, the way
// the program does, and after each prints what the kernel reports of its own two threads
// (the main thread and a second one):
//   priority_probe idle normal high realtime
//   -> "idle main=OTHER/19 second=OTHER/19" ... "realtime main=RR:1 second=RR:1"
// The realtime service is the one on the system bus ($DBUS_SYSTEM_BUS_ADDRESS chooses it).
// What the priority reports goes to stderr, as in the program.

#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QCoreApplication>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "platform/dbus/RealtimeKitClient.h"
#include "platform/linux/KernelScheduler.h"
#include "platform/linux/LinuxProcessControl.h"

namespace {

std::string describe(pid_t tid) {
  static const std::map<int, const char*> kPolicies{{SCHED_OTHER, "OTHER"},
                                                    {SCHED_IDLE, "IDLE"},
                                                    {SCHED_BATCH, "BATCH"},
                                                    {SCHED_RR, "RR"},
                                                    {SCHED_FIFO, "FIFO"}};
  const int policy = ::sched_getscheduler(tid) & ~SCHED_RESET_ON_FORK;
  const auto name = kPolicies.find(policy);
  std::string text = name == kPolicies.end() ? "?" : name->second;
  // A real-time thread by its real-time priority, any other by its nice level.
  if (policy == SCHED_RR || policy == SCHED_FIFO) {
    sched_param param{};
    ::sched_getparam(tid, &param);
    return text + ":" + std::to_string(param.sched_priority);
  }
  return text + "/" + std::to_string(::getpriority(PRIO_PROCESS, static_cast<id_t>(tid)));
}

}  // namespace

int main(int argc, char** argv) {
  using zelkora::PriorityClass;
  QCoreApplication app(argc, argv);
  const std::map<std::string, PriorityClass> kClasses{{"idle", PriorityClass::Idle},
                                                      {"normal", PriorityClass::Normal},
                                                      {"high", PriorityClass::High},
                                                      {"realtime", PriorityClass::RealTime}};
  std::mutex mutex;
  std::condition_variable done;
  bool finished = false;
  std::atomic<pid_t> secondTid{0};
  std::thread second([&] {
    secondTid = ::gettid();
    std::unique_lock<std::mutex> lock(mutex);
    done.wait(lock, [&] { return finished; });
  });
  while (secondTid == 0) std::this_thread::yield();

  zelkora::KernelScheduler scheduler;
  zelkora::RealtimeKitClient realtime;
  zelkora::LinuxProcessControl process(scheduler, &realtime);
  int status = 0;
  for (int i = 1; i < argc; ++i) {
    const auto c = kClasses.find(argv[i]);
    if (c == kClasses.end()) {
      std::fprintf(stderr, "priority_probe: no class %s\n", argv[i]);
      status = 2;
      break;
    }
    process.setPriorityClass(c->second);
    std::printf("%s main=%s second=%s\n", argv[i], describe(::getpid()).c_str(),
                describe(secondTid).c_str());
    std::fflush(stdout);
  }
  {
    std::lock_guard<std::mutex> lock(mutex);
    finished = true;
  }
  done.notify_all();
  second.join();
  return status;
}
