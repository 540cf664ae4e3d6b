// Soak: the built program through many unplug-and-return cycles of port 2's device, as an
// operator's weeks would bring them, with the resident memory, the open descriptors and
// the threads of the program after each cycle.
//
//   soak <path of zelkora> [--cycles 200] [--kilobytes 64] [--trace FILE]
//
// Port 1 (COM2) and port 2 (COM3) are pseudo-terminal pairs behind links in a folder of
// the soak's own; the automatic restart is on with the shortest countdown (5 s). Each
// cycle sends the given amount each way at once and checks every byte, then takes port
// 2's device away (its far end closes: the program sees the device vanish, stops the
// relay and counts down), points the link at a fresh pair, and waits for the relay to
// come back. At the end: the slope of resident memory over the cycles after the first
// ten (least squares), and the range of descriptors and threads.

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>

#include "support/Process.h"

namespace zelkora::bench {
namespace {

struct Sample {
  double rssKB = 0;
  int descriptors = 0;
  int threads = 0;
  double seconds = 0;
};

void PointLink(const std::string& link, const std::string& target) {
  const std::string fresh = link + ".new";
  ::unlink(fresh.c_str());
  if (::symlink(target.c_str(), fresh.c_str()) != 0 || ::rename(fresh.c_str(), link.c_str()) != 0) {
    Fail("cannot link " + link);
  }
}

// `bytes` each way at once, every byte checked.
bool Traffic(Cable& one, Cable& two, size_t bytes, uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<uint8_t> data[2];
  for (auto& d : data) {
    d.resize(bytes);
    for (uint8_t& b : d) b = static_cast<uint8_t>(random() >> 24);
  }
  Cable* from[2] = {&one, &two};
  size_t written[2] = {0, 0}, read[2] = {0, 0};
  const auto until = Clock::now() + std::chrono::seconds(60);
  uint8_t buf[65536];
  while (read[0] < bytes || read[1] < bytes) {
    if (Clock::now() > until) return false;
    pollfd p[2];
    for (int i = 0; i < 2; ++i) {
      p[i] = {from[i]->fd(), static_cast<short>(POLLIN | (written[i] < bytes ? POLLOUT : 0)), 0};
    }
    if (::poll(p, 2, 100) <= 0) continue;
    for (int i = 0; i < 2; ++i) {
      if ((p[i].revents & POLLOUT) && written[i] < bytes) {
        const ssize_t w = ::write(from[i]->fd(), data[i].data() + written[i],
                                  std::min<size_t>(4096, bytes - written[i]));
        if (w > 0) written[i] += static_cast<size_t>(w);
      }
      if (p[i].revents & POLLIN) {
        // What arrives at cable i came from the other one.
        const int source = 1 - i;
        const ssize_t r = ::read(from[i]->fd(), buf, sizeof buf);
        if (r <= 0) continue;
        const size_t n = static_cast<size_t>(r);
        if (read[source] + n > bytes ||
            std::memcmp(buf, data[source].data() + read[source], n) != 0) {
          return false;
        }
        read[source] += n;
      }
    }
  }
  return true;
}

// Slope of y over x by least squares.
double Slope(const std::vector<double>& x, const std::vector<double>& y) {
  const double n = static_cast<double>(x.size());
  double sx = 0, sy = 0, sxx = 0, sxy = 0;
  for (size_t i = 0; i < x.size(); ++i) {
    sx += x[i];
    sy += y[i];
    sxx += x[i] * x[i];
    sxy += x[i] * y[i];
  }
  const double d = n * sxx - sx * sx;
  return d == 0 ? 0 : (n * sxy - sx * sy) / d;
}

}  // namespace
}  // namespace zelkora::bench

int main(int argc, char** argv) {
  using namespace zelkora::bench;
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <zelkora> [--cycles N] [--kilobytes N] [--trace FILE]\n",
                 argv[0]);
    return 2;
  }
  const std::string exe = std::filesystem::absolute(argv[1]).string();
  int cycles = 200;
  size_t bytes = 64 << 10;
  std::string trace;
  for (int i = 2; i + 1 < argc; i += 2) {
    const std::string opt = argv[i];
    const std::string value = argv[i + 1];
    if (opt == "--cycles") {
      cycles = std::max(1, std::stoi(value));
    } else if (opt == "--kilobytes") {
      bytes = std::stoul(value) << 10;
    } else if (opt == "--trace") {
      trace = std::filesystem::absolute(value).string();
    } else {
      Fail("unknown option " + opt);
    }
  }
  ::signal(SIGPIPE, SIG_IGN);

  std::string dir = (std::filesystem::temp_directory_path() / "zelkora-soak-XXXXXX").string();
  if (::mkdtemp(dir.data()) == nullptr) Fail("mkdtemp failed");
  auto one = std::make_unique<Cable>();
  auto two = std::make_unique<Cable>();
  const std::string link1 = dir + "/port1", link2 = dir + "/port2";
  PointLink(link1, one->slave());
  PointLink(link2, two->slave());
  std::string extra = Dword("AutoStart", 1) + Dword("AutoStartTime", 1);
  if (!trace.empty()) extra += "\"TraceFile\"=\"" + trace + "\"\n";
  std::ofstream(dir + "/registry.reg") << RelaySettings(link1, link2, extra);

  std::vector<Sample> samples;
  {
    ChildProcess program({exe},
                         {{"ZELKORA_REGISTRY", dir + "/registry.reg"},
                          {"XDG_RUNTIME_DIR", dir},
                          {"XDG_CONFIG_HOME", dir + "/config"},
                          {"HOME", dir},
                          {"QT_QPA_PLATFORM", "offscreen"}},
                         dir + "/stderr.txt");
    if (!WaitUntilRelaying(*one, *two, std::chrono::seconds(30))) Fail("the relay did not start");
    std::printf("%6s %10s %6s %8s %8s\n", "cycle", "RSS kB", "fds", "threads", "seconds");
    const auto begin = Clock::now();
    for (int cycle = 1; cycle <= cycles; ++cycle) {
      if (!Traffic(*one, *two, bytes, static_cast<uint32_t>(cycle))) {
        Fail("bytes lost or changed in cycle " + std::to_string(cycle));
      }
      // Port 2's device goes away and a fresh one comes back behind the same name.
      two.reset();
      two = std::make_unique<Cable>();
      PointLink(link2, two->slave());
      if (!WaitUntilRelaying(*one, *two, std::chrono::seconds(30))) {
        Fail("the relay did not come back in cycle " + std::to_string(cycle));
      }
      Sample s;
      s.rssKB = program.status("VmRSS:");
      s.descriptors = program.openDescriptors();
      s.threads = static_cast<int>(program.status("Threads:"));
      s.seconds = std::chrono::duration<double>(Clock::now() - begin).count();
      samples.push_back(s);
      std::printf("%6d %10.0f %6d %8d %8.1f\n", cycle, s.rssKB, s.descriptors, s.threads,
                  s.seconds);
      std::fflush(stdout);
    }
  }
  std::filesystem::remove_all(dir);

  constexpr size_t kWarmUp = 10;
  std::vector<double> x, y;
  for (size_t i = kWarmUp; i < samples.size(); ++i) {
    x.push_back(static_cast<double>(i + 1));
    y.push_back(samples[i].rssKB);
  }
  auto [fdMin, fdMax] = std::minmax_element(samples.begin(), samples.end(), [](auto& a, auto& b) {
    return a.descriptors < b.descriptors;
  });
  auto [thMin, thMax] = std::minmax_element(samples.begin(), samples.end(),
                                            [](auto& a, auto& b) { return a.threads < b.threads; });
  std::printf("\n%d cycles of %zu KB each way, then port 2's device unplugged and back\n", cycles,
              bytes >> 10);
  if (x.size() >= 2) {
    std::printf(
        "resident memory after cycle %zu: %.0f kB, at the end %.0f kB; slope %.2f kB per cycle\n",
        kWarmUp, samples[kWarmUp - 1].rssKB, samples.back().rssKB, Slope(x, y));
  }
  std::printf("descriptors %d..%d, threads %d..%d\n", fdMin->descriptors, fdMax->descriptors,
              thMin->threads, thMax->threads);
  return 0;
}
