#pragma once
// What the relay benchmark needs around a relay under test: the far ends of two
// pseudo-terminal cables, the relay as a child process in a given scheduling class, and
// what /proc tells of it (CPU time, wake-ups, peak memory). Header-only: every source in
// bench/ is a program of its own.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/linux/LinuxProcessControl.h"
#include "store/mdlProcess.h"

namespace zelkora::bench {

using Clock = std::chrono::steady_clock;

[[noreturn]] inline void Fail(const std::string& what) {
  std::fprintf(stderr, "relay_bench: %s\n", what.c_str());
  std::exit(1);
}

// The far end of a cable: a pseudo-terminal master; the relay opens the slave.
class FarEnd {
 public:
  FarEnd() {
    fd_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    char name[128];
    if (fd_ < 0 || ::grantpt(fd_) != 0 || ::unlockpt(fd_) != 0 ||
        ::ptsname_r(fd_, name, sizeof name) != 0) {
      Fail("no pseudo-terminal");
    }
    slave_ = name;
  }
  ~FarEnd() { ::close(fd_); }
  FarEnd(const FarEnd&) = delete;
  FarEnd& operator=(const FarEnd&) = delete;
  int fd() const { return fd_; }
  const std::string& slave() const { return slave_; }
  // A master reads its slave's modes: raw once the relay has opened and set it up.
  bool slaveRaw() const {
    termios t{};
    return ::tcgetattr(fd_, &t) == 0 && (t.c_lflag & (ICANON | ECHO)) == 0;
  }

 private:
  int fd_ = -1;
  std::string slave_;
};

// Waits until `fd` is ready for `events` or `until` has come; false at the deadline.
inline bool Wait(int fd, short events, Clock::time_point until) {
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
    if (left.count() < 0) return false;
    pollfd p{fd, events, 0};
    const int r = ::poll(&p, 1, static_cast<int>(std::min<int64_t>(left.count(), 100)));
    if (r > 0) return true;
    if (r < 0 && errno != EINTR) return false;
  }
}

// A relay under test as a child process: its environment is this one's with `env` on top,
// its error output goes nowhere, and it starts in the scheduling class `priority` (as the
// program's setting Priority numbers them). Ended with SIGTERM (then SIGKILL) when it goes.
class Child {
 public:
  Child(std::vector<std::string> args, const std::map<std::string, std::string>& env,
        int priority) {
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_ = ::fork();
    if (pid_ < 0) Fail("cannot fork");
    if (pid_ == 0) {
      for (const auto& [name, value] : env) ::setenv(name.c_str(), value.c_str(), 1);
      LinuxProcessControl().setPriorityClass(mdlProcess::ClassOf(static_cast<uint8_t>(priority)));
      const int null = ::open("/dev/null", O_WRONLY);
      if (null >= 0) ::dup2(null, 2);
      ::execvp(argv[0], argv.data());
      ::_exit(127);
    }
  }
  ~Child() {
    ::kill(pid_, SIGTERM);
    const auto until = Clock::now() + std::chrono::seconds(10);
    int status = 0;
    while (::waitpid(pid_, &status, WNOHANG) == 0) {
      if (Clock::now() > until) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, &status, 0);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  // Time all its threads have spent on a CPU so far, in seconds (the scheduler's own
  // count, in nanoseconds, not the clock ticks of /proc/<pid>/stat).
  double cpuSeconds() const {
    double ns = 0;
    std::error_code error;
    for (const auto& task :
         std::filesystem::directory_iterator("/proc/" + std::to_string(pid_) + "/task", error)) {
      std::ifstream in(task.path() / "schedstat");
      double onCpu = 0;
      if (in >> onCpu) ns += onCpu;
    }
    return ns / 1e9;
  }
  // Peak resident memory in MB.
  double peakMemoryMB() const { return status("/proc/" + std::to_string(pid_), "VmHWM:") / 1024.0; }
  // How often its threads have gone to sleep and been woken since it started.
  double wakeUps() const {
    double sum = 0;
    std::error_code error;
    for (const auto& task :
         std::filesystem::directory_iterator("/proc/" + std::to_string(pid_) + "/task", error)) {
      sum += status(task.path().string(), "voluntary_ctxt_switches:");
    }
    return sum;
  }

 private:
  static double status(const std::string& dir, const std::string& field) {
    std::ifstream in(dir + "/status");
    std::string line;
    while (std::getline(in, line)) {
      if (line.rfind(field, 0) == 0) return std::stod(line.substr(field.size()));
    }
    return 0;
  }

  pid_t pid_ = -1;
};

inline std::vector<uint8_t> RandomBytes(size_t n, uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<uint8_t> v(n);
  for (uint8_t& b : v) b = static_cast<uint8_t>(random() >> 24);
  return v;
}

// The value at share `q` (0..1) of sorted values.
inline double Quantile(const std::vector<double>& sorted, double q) {
  if (sorted.empty()) return 0;
  const auto i = static_cast<size_t>(q * static_cast<double>(sorted.size() - 1) + 0.5);
  return sorted[std::min(i, sorted.size() - 1)];
}

}  // namespace zelkora::bench
