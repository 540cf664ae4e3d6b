// Benchmark: the built program relaying between two pseudo-terminal cables, side by side
// with socat relaying the same kind of cables in the same run.
//
//   relay_bench <path of zelkora> [--mode all|throughput|line|idle] [--megabytes N]
//               [--rounds N] [--steps 2,6] [--repeat N] [--priority 1..4]
//               [--rate BYTES_PER_S] [--burst N] [--seconds N]
//
// throughput, at each buffer step given: throughput one way and both ways at once (every
// byte checked), the round trip of one byte (port 1's far end -> port 2's far end ->
// back), CPU seconds per 100 MB relayed and wake-ups per MB (over the throughput runs),
// peak memory (VmHWM).
// line: both ways at once at a line's pace (default 11520 bytes a second each way, as
// 115200 bit/s, in bursts of 16 bytes, for 10 s): CPU milliseconds and wake-ups per
// second, and the time a burst takes from far end to far end (median, 99th percentile).
// idle: the program's wake-ups per second with the relay off and with it on and idle.
// Each figure is the median of the repeated runs, the two relays taking turns, so that
// other load on the machine weighs on both alike. Both run in the same scheduling class:
// the program's setting Priority (3, high, by default) and socat put into the class that
// setting stands for. CPU time and wake-ups count every thread of the relay.

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>

#include "BenchProcess.h"
#include "LineRate.h"

namespace zelkora::bench {
namespace {

constexpr double kMB = 1024.0 * 1024.0;

// One direction of a transfer: a writer and a checking reader on threads of their own.
struct Stream {
  int from;
  int to;
  std::vector<uint8_t> data;
  bool intact = false;
  std::thread writer, reader;

  void start(Clock::time_point until) {
    reader = std::thread([this, until] {
      std::vector<uint8_t> buf(65536);
      size_t got = 0;
      bool same = true;
      while (got < data.size() && Wait(to, POLLIN, until)) {
        const ssize_t r = ::read(to, buf.data(), buf.size());
        if (r < 0 && (errno == EAGAIN || errno == EINTR)) continue;
        if (r <= 0) break;
        const size_t n = static_cast<size_t>(r);
        if (got + n > data.size() || std::memcmp(buf.data(), data.data() + got, n) != 0) {
          same = false;
        }
        got += n;
      }
      intact = same && got == data.size();
    });
    writer = std::thread([this, until] {
      size_t done = 0;
      while (done < data.size() && Wait(from, POLLOUT, until)) {
        const ssize_t w =
            ::write(from, data.data() + done, std::min<size_t>(65536, data.size() - done));
        if (w > 0) done += static_cast<size_t>(w);
      }
    });
  }
  void join() {
    writer.join();
    reader.join();
  }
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
  LineRateFigures line;
};

// Sends probes from port 1's far end until they pass, then collects all of them.
void WaitUntilRelaying(FarEnd& one, FarEnd& two) {
  const auto until = Clock::now() + std::chrono::seconds(30);
  while (!one.slaveRaw() || !two.slaveRaw()) {
    if (Clock::now() > until) Fail("the relay did not open its devices");
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  size_t sent = 0, received = 0;
  uint8_t buf[256];
  while (received < sent || received == 0) {
    if (Clock::now() > until) Fail("the relay does not pass data");
    if (received == 0) {
      const uint8_t probe = 'p';
      if (::write(one.fd(), &probe, 1) == 1) ++sent;
    }
    if (Wait(two.fd(), POLLIN, std::min(until, Clock::now() + std::chrono::milliseconds(50)))) {
      const ssize_t r = ::read(two.fd(), buf, sizeof buf);
      if (r > 0) received += static_cast<size_t>(r);
    }
  }
}

// Seconds to move `bytes` from port 1 to port 2, or each way at once.
double Transfer(FarEnd& one, FarEnd& two, size_t bytes, bool bothWays) {
  std::vector<std::unique_ptr<Stream>> streams;
  streams.push_back(
      std::make_unique<Stream>(Stream{one.fd(), two.fd(), RandomBytes(bytes, 7), false, {}, {}}));
  if (bothWays) {
    streams.push_back(
        std::make_unique<Stream>(Stream{two.fd(), one.fd(), RandomBytes(bytes, 8), false, {}, {}}));
  }
  const auto begin = Clock::now();
  for (auto& s : streams) s->start(begin + std::chrono::seconds(120));
  for (auto& s : streams) s->join();
  const double seconds = std::chrono::duration<double>(Clock::now() - begin).count();
  for (auto& s : streams) {
    if (!s->intact) Fail("bytes were lost, changed or reordered");
  }
  return seconds;
}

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

// What every run does.
struct RunPlan {
  size_t bytes = 64 << 20;
  int rounds = 2000;
  int priority = 3;
  bool throughput = true;
  bool line = true;
  LineRatePlan pace;
};

Figures Measure(const Child& relay, FarEnd& one, FarEnd& two, const RunPlan& plan) {
  WaitUntilRelaying(one, two);
  // What a relay does once at its start (the program lays out and paints its window) is
  // no part of the figures.
  std::this_thread::sleep_for(std::chrono::seconds(1));
  Figures f;
  if (plan.line) f.line = MeasureLineRate(relay, one, two, plan.pace);
  if (!plan.throughput) return f;
  const double mb = static_cast<double>(plan.bytes) / kMB;
  const double wakeUpsBefore = relay.wakeUps();
  double cpu = relay.cpuSeconds();
  f.oneWay = mb / Transfer(one, two, plan.bytes, false);
  f.cpuOneWay = (relay.cpuSeconds() - cpu) / mb * 100.0;
  cpu = relay.cpuSeconds();
  f.bothWays = 2.0 * mb / Transfer(one, two, plan.bytes, true);
  f.cpuBothWays = (relay.cpuSeconds() - cpu) / (2.0 * mb) * 100.0;
  f.wakeUpsPerMB = (relay.wakeUps() - wakeUpsBefore) / (3.0 * mb);
  const std::vector<double> us = RoundTrips(one, two, plan.rounds);
  f.medianUs = Quantile(us, 0.5);
  f.p99Us = Quantile(us, 0.99);
  f.peakMB = relay.peakMemoryMB();
  return f;
}

std::string Dword(const std::string& name, int value) {
  char line[80];
  std::snprintf(line, sizeof line, "\"%s\"=dword:%08x\n", name.c_str(),
                static_cast<unsigned>(value));
  return line;
}

// The program on two cables, with a settings file of its own in a folder of its own.
class ProgramRun {
 public:
  ProgramRun(const std::string& exe, int step, int priority, bool relayOn) {
    dir_ = (std::filesystem::temp_directory_path() / "zelkora-bench-XXXXXX").string();
    if (::mkdtemp(dir_.data()) == nullptr) Fail("mkdtemp failed");
    // No splash or first-run box; RTS/CTS, which a pseudo-terminal ignores, so that every
    // byte value passes.
    std::string reg = "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Devodovazar\\Zelkora]\n";
    reg += Dword("LogoType", 0) + Dword("NonFirstRun", 1) + Dword("MeON", relayOn ? 1 : 0) +
           Dword("BufSize", step) + Dword("Priority", priority);
    for (const std::string p : {"COM1", "COM2"}) {
      reg += Dword(p + "-Port", p == "COM1" ? 1 : 2) + Dword(p + "-Speed", 13) +
             Dword(p + "-HandShake", 1);
    }
    reg += "\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Devodovazar\\Zelkora\\Ports]\n";
    reg += "\"COM2\"=\"" + one.slave() + "\"\n\"COM3\"=\"" + two.slave() + "\"\n";
    std::ofstream(dir_ + "/registry.reg") << reg;
    child = std::make_unique<Child>(
        std::vector<std::string>{exe},
        std::map<std::string, std::string>{{"ZELKORA_REGISTRY", dir_ + "/registry.reg"},
                                           {"XDG_RUNTIME_DIR", dir_},
                                           {"XDG_CONFIG_HOME", dir_ + "/config"},
                                           {"HOME", dir_},
                                           {"QT_QPA_PLATFORM", "offscreen"}},
        priority);
  }
  ~ProgramRun() {
    child.reset();
    std::filesystem::remove_all(dir_);
  }
  ProgramRun(const ProgramRun&) = delete;
  ProgramRun& operator=(const ProgramRun&) = delete;

  FarEnd one, two;
  std::unique_ptr<Child> child;

 private:
  std::string dir_;
};

Figures RunProgram(const std::string& exe, int step, const RunPlan& plan) {
  ProgramRun run(exe, step, plan.priority, true);
  return Measure(*run.child, run.one, run.two, plan);
}

Figures RunSocat(const RunPlan& plan) {
  FarEnd one, two;
  Child socat({"socat", "-b", "8192", one.slave() + ",raw,echo=0", two.slave() + ",raw,echo=0"}, {},
              plan.priority);
  return Measure(socat, one, two, plan);
}

// Wake-ups per second of the program doing nothing for `seconds`, with the relay off and
// with it on (UpdateRate 2, the gauge timer's two ticks a second).
std::pair<double, double> IdleWakeUps(const std::string& exe, int priority, int seconds) {
  double perSecond[2] = {0, 0};
  for (int on = 0; on < 2; ++on) {
    ProgramRun run(exe, 2, priority, on == 1);
    if (on == 1) WaitUntilRelaying(run.one, run.two);
    std::this_thread::sleep_for(std::chrono::seconds(2));  // started up and painted
    const double before = run.child->wakeUps();
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    perSecond[on] = (run.child->wakeUps() - before) / seconds;
  }
  return {perSecond[0], perSecond[1]};
}

// The median of each figure over the runs.
Figures Median(const std::vector<Figures>& runs) {
  auto mid = [&runs](auto get) {
    std::vector<double> v;
    for (const Figures& f : runs) v.push_back(get(f));
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  Figures m;
  m.oneWay = mid([](const Figures& f) { return f.oneWay; });
  m.bothWays = mid([](const Figures& f) { return f.bothWays; });
  m.medianUs = mid([](const Figures& f) { return f.medianUs; });
  m.p99Us = mid([](const Figures& f) { return f.p99Us; });
  m.cpuOneWay = mid([](const Figures& f) { return f.cpuOneWay; });
  m.cpuBothWays = mid([](const Figures& f) { return f.cpuBothWays; });
  m.wakeUpsPerMB = mid([](const Figures& f) { return f.wakeUpsPerMB; });
  m.peakMB = mid([](const Figures& f) { return f.peakMB; });
  m.line.cpuMsPerSecond = mid([](const Figures& f) { return f.line.cpuMsPerSecond; });
  m.line.wakeUpsPerSecond = mid([](const Figures& f) { return f.line.wakeUpsPerSecond; });
  m.line.medianUs = mid([](const Figures& f) { return f.line.medianUs; });
  m.line.p99Us = mid([](const Figures& f) { return f.line.p99Us; });
  return m;
}

void Row(const char* what, double a, double b) {
  std::printf("  %-40s %10.2f %10.2f %10.2f\n", what, a, b, b != 0 ? a / b : 0.0);
}

void PrintThroughput(int step, const Figures& z, const Figures& s) {
  std::printf("\nBuffer step %d\n", step);
  std::printf("  %-40s %10s %10s %10s\n", "", "zelkora", "socat", "ratio");
  Row("one way, MB/s", z.oneWay, s.oneWay);
  Row("both ways at once, MB/s (sum)", z.bothWays, s.bothWays);
  Row("round trip median, us", z.medianUs, s.medianUs);
  Row("round trip p99, us", z.p99Us, s.p99Us);
  Row("CPU s per 100 MB, one way", z.cpuOneWay, s.cpuOneWay);
  Row("CPU s per 100 MB, both ways", z.cpuBothWays, s.cpuBothWays);
  Row("wake-ups per MB", z.wakeUpsPerMB, s.wakeUpsPerMB);
  Row("peak memory (VmHWM), MB", z.peakMB, s.peakMB);
}

void PrintLine(const LineRatePlan& pace, int step, const Figures& z, const Figures& s) {
  std::printf("\nLine rate: %d bytes/s each way in bursts of %d, %d s, buffer step %d\n",
              pace.bytesPerSecond, pace.burst, pace.seconds, step);
  std::printf("  %-40s %10s %10s %10s\n", "", "zelkora", "socat", "ratio");
  Row("CPU ms per second", z.line.cpuMsPerSecond, s.line.cpuMsPerSecond);
  Row("wake-ups per second", z.line.wakeUpsPerSecond, s.line.wakeUpsPerSecond);
  Row("burst latency median, us", z.line.medianUs, s.line.medianUs);
  Row("burst latency p99, us", z.line.p99Us, s.line.p99Us);
}

}  // namespace
}  // namespace zelkora::bench

int main(int argc, char** argv) {
  using namespace zelkora::bench;
  if (argc < 2) {
    std::fprintf(stderr,
                 "usage: %s <zelkora> [--mode all|throughput|line|idle] [--megabytes N]"
                 " [--rounds N] [--steps 2,6] [--repeat N] [--priority 1..4] [--rate B/s]"
                 " [--burst N] [--seconds N]\n",
                 argv[0]);
    return 2;
  }
  const std::string exe = std::filesystem::absolute(argv[1]).string();
  RunPlan plan;
  int repeat = 3;
  std::string mode = "all";
  std::vector<int> steps{2, 6};
  for (int i = 2; i + 1 < argc; i += 2) {
    const std::string opt = argv[i];
    const std::string value = argv[i + 1];
    if (opt == "--megabytes") {
      plan.bytes = std::stoul(value) << 20;
    } else if (opt == "--rounds") {
      plan.rounds = std::max(1, std::stoi(value));
    } else if (opt == "--repeat") {
      repeat = std::max(1, std::stoi(value));
    } else if (opt == "--priority") {
      plan.priority = std::clamp(std::stoi(value), 1, 4);
    } else if (opt == "--mode") {
      mode = value;
    } else if (opt == "--rate") {
      plan.pace.bytesPerSecond = std::max(1, std::stoi(value));
    } else if (opt == "--burst") {
      plan.pace.burst = std::max(1, std::stoi(value));
    } else if (opt == "--seconds") {
      plan.pace.seconds = std::max(1, std::stoi(value));
    } else if (opt == "--steps") {
      steps.clear();
      std::stringstream list(value);
      for (std::string s; std::getline(list, s, ',');) steps.push_back(std::stoi(s));
    } else {
      Fail("unknown option " + opt);
    }
  }
  plan.throughput = mode == "all" || mode == "throughput";
  plan.line = mode == "all" || mode == "line";
  ::signal(SIGPIPE, SIG_IGN);
  std::printf("median of %d runs, both relays at priority %d\n", repeat, plan.priority);
  if (plan.throughput) {
    std::printf("%zu MB one way, %zu MB each way at once, %d round trips of one byte\n",
                plan.bytes >> 20, plan.bytes >> 20, plan.rounds);
  }
  if (plan.throughput || plan.line) {
    for (int step : steps) {
      std::vector<Figures> z, s;
      for (int r = 0; r < repeat; ++r) {
        if (r % 2 == 1) s.push_back(RunSocat(plan));
        z.push_back(RunProgram(exe, step, plan));
        if (r % 2 == 0) s.push_back(RunSocat(plan));
      }
      const Figures zm = Median(z), sm = Median(s);
      if (plan.throughput) PrintThroughput(step, zm, sm);
      if (plan.line) PrintLine(plan.pace, step, zm, sm);
    }
  }
  if (mode == "all" || mode == "idle") {
    std::vector<double> off, on;
    for (int r = 0; r < repeat; ++r) {
      const auto [a, b] = IdleWakeUps(exe, plan.priority, 10);
      off.push_back(a);
      on.push_back(b);
    }
    std::sort(off.begin(), off.end());
    std::sort(on.begin(), on.end());
    std::printf("\nIdle, wake-ups per second (10 s each)\n");
    std::printf("  relay off                                %10.2f   (target 0)\n",
                off[off.size() / 2]);
    std::printf("  relay on, no traffic (UpdateRate 2)      %10.2f   (target <= 3)\n",
                on[on.size() / 2]);
  }
  return 0;
}
