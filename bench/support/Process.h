#pragma once
// What the benchmark programs share: pseudo-terminal cables, a relay as a child process
// with what /proc tells of it, waiting on descriptors, and the program's settings file.

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace zelkora::bench {

using Clock = std::chrono::steady_clock;

[[noreturn]] inline void Fail(const std::string& what) {
  std::fprintf(stderr, "bench: %s\n", what.c_str());
  std::exit(1);
}

// The far end of a cable: a pseudo-terminal master; the relay opens the slave.
class Cable {
 public:
  Cable() {
    fd_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    char name[128];
    if (fd_ < 0 || ::grantpt(fd_) != 0 || ::unlockpt(fd_) != 0 ||
        ::ptsname_r(fd_, name, sizeof name) != 0) {
      Fail("no pseudo-terminal");
    }
    slave_ = name;
  }
  ~Cable() { ::close(fd_); }
  Cable(const Cable&) = delete;
  Cable& operator=(const Cable&) = delete;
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

inline bool WaitFd(int fd, short events, Clock::time_point until) {
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
    if (left.count() < 0) return false;
    pollfd p{fd, events, 0};
    const int r = ::poll(&p, 1, static_cast<int>(std::min<int64_t>(left.count(), 100)));
    if (r > 0) return true;
    if (r < 0 && errno != EINTR) return false;
  }
}

// A child process with this one's environment and `env` on top; its error output goes to
// `errors`; `inChild` runs in the child before it starts the program. Ended with SIGTERM,
// then SIGKILL, when it goes.
class ChildProcess {
 public:
  ChildProcess(std::vector<std::string> args, const std::map<std::string, std::string>& env,
               const std::string& errors = "/dev/null",
               const std::function<void()>& inChild = nullptr) {
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_ = ::fork();
    if (pid_ < 0) Fail("cannot fork");
    if (pid_ == 0) {
      for (const auto& [name, value] : env) ::setenv(name.c_str(), value.c_str(), 1);
      const int err = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
      if (err >= 0) ::dup2(err, 2);
      if (inChild) inChild();
      ::execvp(argv[0], argv.data());
      ::_exit(127);
    }
  }
  ~ChildProcess() {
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
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  pid_t pid() const { return pid_; }

  // Time all its threads have spent on a CPU so far, in seconds: the scheduler's own count
  // in nanoseconds (/proc/<pid>/task/*/schedstat), not the clock ticks of /proc/<pid>/stat,
  // which are too coarse for a relay that needs a few milliseconds a second. Where the
  // kernel keeps no such count, the ticks.
  double cpuSeconds() const {
    double ns = 0;
    bool counted = false;
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator(taskDir(), error)) {
      std::ifstream in(task.path() / "schedstat");
      double onCpu = 0;
      if (in >> onCpu) {
        ns += onCpu;
        counted = true;
      }
    }
    return counted ? ns / 1e9 : cpuTicksSeconds();
  }
  // How often its threads have gone to sleep and been woken since it started (the
  // voluntary context switches of every thread, not only of the first).
  double wakeUps() const {
    double sum = 0;
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator(taskDir(), error)) {
      sum += statusField(task.path() / "status", "voluntary_ctxt_switches:");
    }
    return sum;
  }
  // A numeric field of /proc/<pid>/status ("VmRSS:" in kB, "Threads:", ...).
  double status(const std::string& field) const {
    return statusField("/proc/" + std::to_string(pid_) + "/status", field);
  }
  int openDescriptors() const {
    DIR* dir = ::opendir(("/proc/" + std::to_string(pid_) + "/fd").c_str());
    if (dir == nullptr) return -1;
    int n = 0;
    while (dirent* e = ::readdir(dir)) {
      if (e->d_name[0] != '.') ++n;
    }
    ::closedir(dir);
    return n;
  }

 private:
  std::string taskDir() const { return "/proc/" + std::to_string(pid_) + "/task"; }
  static double statusField(const std::filesystem::path& file, const std::string& field) {
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
      if (line.rfind(field, 0) == 0) return std::stod(line.substr(field.size()));
    }
    return 0;
  }
  // User and system time of all its threads so far, in clock ticks turned into seconds.
  double cpuTicksSeconds() const {
    std::ifstream in("/proc/" + std::to_string(pid_) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    for (int i = 3; fields >> field; ++i) {
      if (i == 14) utime = std::stoull(field);
      if (i == 15) {
        stime = std::stoull(field);
        break;
      }
    }
    return static_cast<double>(utime + stime) / static_cast<double>(::sysconf(_SC_CLK_TCK));
  }

  pid_t pid_ = -1;
};

// Waits until the relay has opened both devices and passes a probe from port 1 to port 2,
// then collects every probe still on its way.
inline bool WaitUntilRelaying(Cable& one, Cable& two, std::chrono::seconds timeout) {
  const auto until = Clock::now() + timeout;
  while (!one.slaveRaw() || !two.slaveRaw()) {
    if (Clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  size_t sent = 0, received = 0;
  uint8_t buf[256];
  while (received < sent || received == 0) {
    if (Clock::now() > until) return false;
    if (received == 0) {
      const uint8_t probe = 'p';
      if (::write(one.fd(), &probe, 1) == 1) ++sent;
    }
    if (WaitFd(two.fd(), POLLIN, std::min(until, Clock::now() + std::chrono::milliseconds(50)))) {
      const ssize_t r = ::read(two.fd(), buf, sizeof buf);
      if (r > 0) received += static_cast<size_t>(r);
    }
  }
  return true;
}

inline std::string Dword(const std::string& name, int value) {
  char line[80];
  std::snprintf(line, sizeof line, "\"%s\"=dword:%08x\n", name.c_str(),
                static_cast<unsigned>(value));
  return line;
}

// Settings of a relay between COM2 (port 1) and COM3 (port 2), on at start unless
// `relayOn` is false, without splash or first-run box, RTS/CTS (which a pseudo-terminal
// ignores, so every byte value passes), with `extra` dword lines and text values added to
// the program's key.
inline std::string RelaySettings(const std::string& port1Device, const std::string& port2Device,
                                 const std::string& extra = {}, bool relayOn = true) {
  std::string reg = "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Devodovazar\\Zelkora]\n";
  reg += Dword("LogoType", 0) + Dword("NonFirstRun", 1) + Dword("MeON", relayOn ? 1 : 0) + extra;
  for (const std::string p : {"COM1", "COM2"}) {
    reg += Dword(p + "-Port", p == "COM1" ? 1 : 2) + Dword(p + "-Speed", 13) +
           Dword(p + "-HandShake", 1);
  }
  reg += "\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Devodovazar\\Zelkora\\Ports]\n";
  reg += "\"COM2\"=\"" + port1Device + "\"\n\"COM3\"=\"" + port2Device + "\"\n";
  return reg;
}

}  // namespace zelkora::bench
