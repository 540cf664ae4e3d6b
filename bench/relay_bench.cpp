// Benchmark: the built program relaying between two pseudo-terminal cables, side by side
// with socat relaying the same kind of cables in the same run, at the buffer steps given.
//
//   relay_bench <path of zelkora> [--megabytes N] [--rounds N] [--steps 2,6] [--repeat N]
//               [--priority 1..4] [--line-rate SECONDS] [--idle SECONDS]
//               [--update-rate 1..10] [--trace]
//
// --line-rate adds a run at a serial line's pace (115200 bit/s both ways in 16-byte
// bursts) with CPU and wake-ups per second and the bursts' latency. --idle (10 s by
// default) measures the program's wake-ups per second while it does nothing, with the
// relay off and with it on and no traffic (its gauges refreshed UpdateRate times a
// second, 2 by default). --trace compares the program with its traffic trace on (a file
// in its folder) against the program without, in place of socat. A part whose size is 0
// (--megabytes 0, --rounds 0, --idle 0) is left out.
//
// For each relay: throughput one way and both ways at once (every byte checked), the
// round trip of one byte (port 1's far end -> port 2's far end -> back), CPU seconds per
// 100 MB relayed and wake-ups per MB (over the throughput runs) and peak memory (VmHWM).
// CPU time is the scheduler's count for every thread of the relay, wake-ups are the
// voluntary context switches of every thread. Each figure is the median of the repeated
// runs, the two relays taking turns, so that other load on the machine weighs on both
// alike. Both run in the same scheduling class: the program's setting Priority (3, high,
// by default) and socat put into the class that setting stands for.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/linux/LinuxProcessControl.h"
#include "store/mdlProcess.h"
#include "support/LineRate.h"
#include "support/Options.h"
#include "support/Process.h"
#include "support/Transfer.h"

namespace zelkora::bench {
namespace {

constexpr double kMB = 1024.0 * 1024.0;

using FarEnd = Cable;
inline bool Wait(int fd, short events, Clock::time_point until) {
  return WaitFd(fd, events, until);
}

// A relay under test as a child process, started in the scheduling class `priority` (as
// the program's setting Priority numbers them).
class Child : public ChildProcess {
 public:
  Child(std::vector<std::string> args, const std::map<std::string, std::string>& env, int priority)
      : ChildProcess(std::move(args), env, "/dev/null", [priority] {
          LinuxProcessControl().setPriorityClass(
              mdlProcess::ClassOf(static_cast<uint8_t>(priority)));
        }) {}
  // Peak resident memory in MB.
  double peakMemoryMB() const { return status("VmHWM:") / 1024.0; }
};

struct Figures {
  double oneWay = 0;    // MB/s
  double bothWays = 0;  // MB/s, both directions together
  double medianUs = 0;
  double p99Us = 0;
  double cpuOneWay = 0;  // CPU s per 100 MB
  double cpuBothWays = 0;
  double wakeUpsPerMB = 0;
  double peakMB = 0;
  // At the line rate.
  double lineCpuMs = 0;  // CPU ms per second
  double lineWakeUps = 0;
  double lineMedianUs = 0;
  double lineP99Us = 0;
};

// One byte there and back, `rounds` times; microseconds per round trip, sorted.
std::vector<double> RoundTrips(FarEnd& one, FarEnd& two, int rounds) {
  std::vector<double> us;
  uint8_t b = 0;
  const auto until = Clock::now() + std::chrono::seconds(60);
  auto pass = [&](int from, int to) {
    if (::write(from, &b, 1) != 1) Fail("write failed");
    while (Wait(to, POLLIN, until)) {
      if (::read(to, &b, 1) == 1) return;
    }
    Fail("a round trip timed out");
  };
  for (int i = -100; i < rounds; ++i) {  // the first hundred warm up
    const auto begin = Clock::now();
    b = static_cast<uint8_t>(i);
    pass(one.fd(), two.fd());
    pass(two.fd(), one.fd());
    if (i >= 0)
      us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - begin).count());
  }
  std::sort(us.begin(), us.end());
  return us;
}

// What every run does: bytes each way, round trips, scheduling class of the relays.
struct RunPlan {
  size_t bytes = 64 << 20;  // 0: no throughput runs
  int rounds = 2000;        // 0: no round trips
  int priority = 3;
  double lineRateSeconds = 0;  // 0: no run at the line rate
  int idleSeconds = 10;        // 0: no idle run
  int updateRate = 2;          // the program's gauge refreshes per second
  bool trace = false;          // the program writes its traffic trace
};

Figures Measure(const Child& relay, FarEnd& one, FarEnd& two, const RunPlan& plan) {
  const size_t bytes = plan.bytes;
  const int rounds = plan.rounds;
  if (!WaitUntilRelaying(one, two, std::chrono::seconds(30))) Fail("the relay does not pass data");
  // What a relay does once at its start (the program lays out and paints its window) is
  // no part of the figures.
  std::this_thread::sleep_for(std::chrono::seconds(1));
  Figures f;
  if (bytes > 0) {
    const double mb = static_cast<double>(bytes) / kMB;
    const double wakeUpsBefore = relay.wakeUps();
    double cpu = relay.cpuSeconds();
    f.oneWay = mb / Transfer(one, two, bytes, false);
    f.cpuOneWay = (relay.cpuSeconds() - cpu) / mb * 100.0;
    cpu = relay.cpuSeconds();
    f.bothWays = 2.0 * mb / Transfer(one, two, bytes, true);
    f.cpuBothWays = (relay.cpuSeconds() - cpu) / (2.0 * mb) * 100.0;
    f.wakeUpsPerMB = (relay.wakeUps() - wakeUpsBefore) / (3.0 * mb);
  }
  if (rounds > 0) {
    const std::vector<double> us = RoundTrips(one, two, rounds);
    f.medianUs = us[us.size() / 2];
    f.p99Us = us[std::min(us.size() - 1, us.size() * 99 / 100)];
  }
  if (plan.lineRateSeconds > 0) {
    const LineRateFigures line = MeasureLineRate(
        one.fd(), two.fd(), plan.lineRateSeconds, [&relay] { return relay.cpuSeconds(); },
        [&relay] { return relay.wakeUps(); });
    if (!line.intact) Fail("bytes were lost, changed or reordered at the line rate");
    f.lineCpuMs = line.cpuMsPerSecond;
    f.lineWakeUps = line.wakeUpsPerSecond;
    f.lineMedianUs = line.medianUs;
    f.lineP99Us = line.p99Us;
  }
  f.peakMB = relay.peakMemoryMB();
  return f;
}

// The program on two cables, with a settings file of its own in a folder of its own.
class ProgramRun {
 public:
  ProgramRun(const std::string& exe, int step, const RunPlan& plan, bool relayOn) {
    dir_ = (std::filesystem::temp_directory_path() / "zelkora-bench-XXXXXX").string();
    if (::mkdtemp(dir_.data()) == nullptr) Fail("mkdtemp failed");
    std::string extra = Dword("BufSize", step) + Dword("Priority", plan.priority) +
                        Dword("UpdateRate", plan.updateRate);
    if (plan.trace) extra += "\"TraceFile\"=\"" + dir_ + "/trace\"\n";
    std::ofstream(dir_ + "/registry.reg")
        << RelaySettings(one.slave(), two.slave(), extra, relayOn);
    program = std::make_unique<Child>(
        std::vector<std::string>{exe},
        std::map<std::string, std::string>{{"ZELKORA_REGISTRY", dir_ + "/registry.reg"},
                                           {"XDG_RUNTIME_DIR", dir_},
                                           {"XDG_CONFIG_HOME", dir_ + "/config"},
                                           {"HOME", dir_},
                                           {"QT_QPA_PLATFORM", "offscreen"}},
        plan.priority);
  }
  ~ProgramRun() {
    program.reset();
    std::filesystem::remove_all(dir_);
  }
  ProgramRun(const ProgramRun&) = delete;
  ProgramRun& operator=(const ProgramRun&) = delete;

  FarEnd one, two;
  std::unique_ptr<Child> program;

 private:
  std::string dir_;
};

Figures RunProgram(const std::string& exe, int step, const RunPlan& plan) {
  ProgramRun run(exe, step, plan, true);
  return Measure(*run.program, run.one, run.two, plan);
}

// Wake-ups per second of every thread of the program doing nothing for `plan.idleSeconds`:
// with the relay off, and with it on and no traffic.
struct IdleFigures {
  double off = 0;
  double on = 0;
};

IdleFigures MeasureIdle(const std::string& exe, const RunPlan& plan) {
  IdleFigures f;
  for (const bool on : {false, true}) {
    ProgramRun run(exe, 2, plan, on);
    if (on && !WaitUntilRelaying(run.one, run.two, std::chrono::seconds(30))) {
      Fail("the relay does not pass data");
    }
    std::this_thread::sleep_for(std::chrono::seconds(2));  // started up and painted
    const double before = run.program->wakeUps();
    const auto begin = Clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(plan.idleSeconds));
    const double seconds = std::chrono::duration<double>(Clock::now() - begin).count();
    (on ? f.on : f.off) = (run.program->wakeUps() - before) / seconds;
  }
  return f;
}

Figures RunSocat(const RunPlan& plan) {
  FarEnd one, two;
  Child socat({"socat", "-b", "8192", one.slave() + ",raw,echo=0", two.slave() + ",raw,echo=0"}, {},
              plan.priority);
  return Measure(socat, one, two, plan);
}

// The median of each figure over the runs.
Figures Median(std::vector<Figures> runs) {
  auto mid = [&runs](double Figures::*field) {
    std::vector<double> v;
    for (const Figures& f : runs) v.push_back(f.*field);
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  Figures m;
  for (double Figures::*field :
       {&Figures::oneWay, &Figures::bothWays, &Figures::medianUs, &Figures::p99Us,
        &Figures::cpuOneWay, &Figures::cpuBothWays, &Figures::wakeUpsPerMB, &Figures::peakMB,
        &Figures::lineCpuMs, &Figures::lineWakeUps, &Figures::lineMedianUs, &Figures::lineP99Us}) {
    m.*field = mid(field);
  }
  return m;
}

void Print(int step, const Figures& z, const Figures& s, const char* name, const char* peer,
           const RunPlan& plan) {
  std::printf("\nBuffer step %d\n", step);
  std::printf("  %-34s %10s %10s %10s\n", "", name, peer, "ratio");
  auto row = [](const char* what, double a, double b) {
    std::printf("  %-34s %10.2f %10.2f %10.2f\n", what, a, b, b != 0 ? a / b : 0.0);
  };
  if (plan.bytes > 0) {
    row("one way, MB/s", z.oneWay, s.oneWay);
    row("both ways at once, MB/s (sum)", z.bothWays, s.bothWays);
  }
  if (plan.rounds > 0) {
    row("round trip median, us", z.medianUs, s.medianUs);
    row("round trip p99, us", z.p99Us, s.p99Us);
  }
  if (plan.bytes > 0) {
    row("CPU s per 100 MB, one way", z.cpuOneWay, s.cpuOneWay);
    row("CPU s per 100 MB, both ways", z.cpuBothWays, s.cpuBothWays);
    row("wake-ups per MB", z.wakeUpsPerMB, s.wakeUpsPerMB);
  }
  row("peak memory (VmHWM), MB", z.peakMB, s.peakMB);
  if (plan.lineRateSeconds > 0) {
    row("line rate: CPU ms per second", z.lineCpuMs, s.lineCpuMs);
    row("line rate: wake-ups per second", z.lineWakeUps, s.lineWakeUps);
    row("line rate: burst latency median, us", z.lineMedianUs, s.lineMedianUs);
    row("line rate: burst latency p99, us", z.lineP99Us, s.lineP99Us);
  }
}

// The medians of the idle runs of the program (and of the traced program, when given),
// against the targets: no wake-up at all while off, the gauge timer's ticks and one more
// a second while on.
void PrintIdle(const RunPlan& plan, const std::vector<IdleFigures>& program,
               const std::vector<IdleFigures>& traced) {
  auto median = [](const std::vector<IdleFigures>& runs, double IdleFigures::*field) {
    std::vector<double> v;
    for (const IdleFigures& f : runs) v.push_back(f.*field);
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  std::printf("\nIdle, wake-ups per second of every thread (%d s each, UpdateRate %d)\n",
              plan.idleSeconds, plan.updateRate);
  std::printf("  %-34s %10s %10s %10s\n", "", "zelkora", traced.empty() ? "" : "traced", "target");
  auto row = [&](const char* what, double IdleFigures::*field, double target) {
    std::printf("  %-34s %10.2f ", what, median(program, field));
    if (traced.empty()) {
      std::printf("%10s", "");
    } else {
      std::printf("%10.2f", median(traced, field));
    }
    std::printf(" %10s\n", ("<= " + std::to_string(static_cast<int>(target))).c_str());
  };
  row("relay off", &IdleFigures::off, 0);
  row("relay on, no traffic", &IdleFigures::on, plan.updateRate + 1);
}

}  // namespace
}  // namespace zelkora::bench

int main(int argc, char** argv) {
  using namespace zelkora::bench;
  if (argc < 2) {
    std::fprintf(stderr,
                 "usage: %s <zelkora> [--megabytes N] [--rounds N] [--steps 2,6] [--repeat N]"
                 " [--priority 1..4] [--line-rate SECONDS] [--idle SECONDS]"
                 " [--update-rate 1..10] [--trace]\n",
                 argv[0]);
    return 2;
  }
  const std::string exe = std::filesystem::absolute(argv[1]).string();
  RunPlan plan;
  int repeat = 3;
  std::vector<int> steps{2, 6};
  bool traceCost = false;
  ParseOptions(argc, argv, 2, {"--trace"}, [&](const std::string& opt, const std::string& value) {
    if (opt == "--trace") {
      traceCost = true;
    } else if (opt == "--line-rate") {
      plan.lineRateSeconds = std::stod(value);
    } else if (opt == "--idle") {
      plan.idleSeconds = std::max(0, std::stoi(value));
    } else if (opt == "--update-rate") {
      plan.updateRate = std::clamp(std::stoi(value), 1, 10);
    } else if (opt == "--megabytes") {
      plan.bytes = std::stoul(value) << 20;
    } else if (opt == "--rounds") {
      plan.rounds = std::max(0, std::stoi(value));
    } else if (opt == "--repeat") {
      repeat = std::max(1, std::stoi(value));
    } else if (opt == "--priority") {
      plan.priority = std::clamp(std::stoi(value), 1, 4);
    } else if (opt == "--steps") {
      steps.clear();
      std::stringstream list(value);
      for (std::string s; std::getline(list, s, ',');) steps.push_back(std::stoi(s));
    } else {
      Fail("unknown option " + opt);
    }
  });
  ::signal(SIGPIPE, SIG_IGN);
  std::printf(
      "%zu MB one way, %zu MB each way at once, %d round trips of one byte; median of %d runs;"
      " both relays at priority %d\n",
      plan.bytes >> 20, plan.bytes >> 20, plan.rounds, repeat, plan.priority);
  if (traceCost) std::printf("the program with its traffic trace against the program without\n");
  RunPlan traced = plan;
  traced.trace = true;
  // The peer: socat, or the program writing its traffic trace.
  auto peer = [&](int step) { return traceCost ? RunProgram(exe, step, traced) : RunSocat(plan); };
  const bool perStep = plan.bytes > 0 || plan.rounds > 0 || plan.lineRateSeconds > 0;
  for (int step : perStep ? steps : std::vector<int>{}) {
    std::vector<Figures> z, s;
    for (int r = 0; r < repeat; ++r) {
      if (r % 2 == 1) s.push_back(peer(step));
      z.push_back(RunProgram(exe, step, plan));
      if (r % 2 == 0) s.push_back(peer(step));
    }
    if (traceCost) {
      Print(step, Median(s), Median(z), "traced", "untraced", plan);
    } else {
      Print(step, Median(z), Median(s), "zelkora", "socat", plan);
    }
  }
  if (plan.idleSeconds > 0) {
    std::vector<IdleFigures> program, withTrace;
    for (int r = 0; r < repeat; ++r) {
      program.push_back(MeasureIdle(exe, plan));
      if (traceCost) withTrace.push_back(MeasureIdle(exe, traced));
    }
    PrintIdle(plan, program, withTrace);
  }
  return 0;
}
