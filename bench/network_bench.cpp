// Benchmark: a local pseudo-terminal relayed to a serial port on a device server, by the
// built program and by socat's TCP client, side by side in one run. The server is Debian's
// ser2net on the loopback address serving a second pseudo-terminal (the device), started
// afresh for every relay; the program also goes through ser2net's RFC 2217 accepter, which
// socat cannot speak (its figures stand beside the others without a ratio).
//
//   network_bench <path of zelkora> [--megabytes N] [--repeat N] [--step 0..6]
//
// --step is the program's buffer step (BufSize, 6 unless given).
//
// For each relay: throughput to the device, from it, and both ways at once (every byte
// checked), and the relay's CPU seconds per 100 MB over those runs (/proc/<pid>/stat).
// Each figure is the median of the repeated runs, the relays taking turns.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "support/Process.h"
#include "support/Transfer.h"

namespace zelkora::bench {
namespace {

constexpr double kMB = 1024.0 * 1024.0;

enum class Relay { Program, Socat, ProgramRfc2217 };

struct Figures {
  double toDevice = 0;    // MB/s
  double fromDevice = 0;  // MB/s
  double bothWays = 0;    // MB/s, both directions together
  double cpu = 0;         // CPU s per 100 MB over the three runs
};

uint16_t FreePort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    Fail("no free port");
  }
  ::close(fd);
  return ntohs(address.sin_port);
}

// ser2net serving `device` at 127.0.0.1:`port`, as long as it lives.
class Ser2netServer : public ChildProcess {
 public:
  Ser2netServer(const std::string& dir, const std::string& device, uint16_t port, bool rfc2217)
      : ChildProcess({"/usr/sbin/ser2net", "-n", "-u", "-c", Config(dir, device, port, rfc2217),
                      "-P", dir + "/ser2net.pid"},
                     {}) {
    const auto until = Clock::now() + std::chrono::seconds(10);
    while (!Listening(port)) {
      if (Clock::now() > until) Fail("ser2net does not listen");
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }

 private:
  static std::string Config(const std::string& dir, const std::string& device, uint16_t port,
                            bool rfc2217) {
    const std::string path = dir + "/ser2net.yaml";
    std::ofstream(path) << "%YAML 1.1\n---\nconnection: &bench\n  accepter: "
                        << (rfc2217 ? "telnet(rfc2217),tcp" : "tcp") << ",127.0.0.1," << port
                        << "\n  enable: on\n  connector: serialdev," << device
                        << ",115200n81,local\n";
    return path;
  }
  // Looking at the kernel's table costs ser2net nothing (a probe connection would not).
  static bool Listening(uint16_t port) {
    std::ifstream table("/proc/net/tcp");
    char wanted[32];
    std::snprintf(wanted, sizeof wanted, "0100007F:%04X", port);
    std::string slot, local, remote, state, rest;
    while (table >> slot >> local >> remote >> state && std::getline(table, rest)) {
      if (local == wanted && state == "0A") return true;
    }
    return false;
  }
};

Figures Measure(const ChildProcess& relay, Cable& local, Cable& device, size_t bytes) {
  if (!WaitUntilRelaying(local, device, std::chrono::seconds(30))) {
    Fail("the relay does not pass data");
  }
  std::this_thread::sleep_for(std::chrono::seconds(1));  // what a relay does once at its start
  const double mb = static_cast<double>(bytes) / kMB;
  const double cpu = relay.cpuSeconds();
  Figures f;
  f.toDevice = mb / Transfer(local, device, bytes, false);
  f.fromDevice = mb / Transfer(device, local, bytes, false);
  f.bothWays = 2.0 * mb / Transfer(local, device, bytes, true);
  f.cpu = (relay.cpuSeconds() - cpu) / (4.0 * mb) * 100.0;
  return f;
}

Figures Run(const std::string& exe, Relay relay, size_t bytes, int step) {
  Cable local, device;
  std::string dir = (std::filesystem::temp_directory_path() / "zelkora-netbench-XXXXXX").string();
  if (::mkdtemp(dir.data()) == nullptr) Fail("mkdtemp failed");
  const uint16_t port = FreePort();
  const std::string at = "127.0.0.1:" + std::to_string(port);
  Figures f;
  {
    Ser2netServer server(dir, device.slave(), port, relay == Relay::ProgramRfc2217);
    if (relay == Relay::Socat) {
      ChildProcess socat({"socat", "-b", "8192", local.slave() + ",raw,echo=0", "TCP:" + at}, {});
      f = Measure(socat, local, device, bytes);
    } else {
      const std::string scheme = relay == Relay::Program ? "tcp://" : "rfc2217://";
      std::ofstream(dir + "/registry.reg")
          << RelaySettings(local.slave(), scheme + at, Dword("BufSize", step));
      ChildProcess program({exe}, {{"ZELKORA_REGISTRY", dir + "/registry.reg"},
                                   {"XDG_RUNTIME_DIR", dir},
                                   {"XDG_CONFIG_HOME", dir + "/config"},
                                   {"HOME", dir},
                                   {"QT_QPA_PLATFORM", "offscreen"}});
      f = Measure(program, local, device, bytes);
    }
  }
  std::filesystem::remove_all(dir);
  return f;
}

Figures Median(std::vector<Figures> runs) {
  Figures m;
  for (double Figures::*field :
       {&Figures::toDevice, &Figures::fromDevice, &Figures::bothWays, &Figures::cpu}) {
    std::vector<double> v;
    for (const Figures& f : runs) v.push_back(f.*field);
    std::sort(v.begin(), v.end());
    m.*field = v[v.size() / 2];
  }
  return m;
}

}  // namespace
}  // namespace zelkora::bench

int main(int argc, char** argv) {
  using namespace zelkora::bench;
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <zelkora> [--megabytes N] [--repeat N] [--step 0..6]\n",
                 argv[0]);
    return 2;
  }
  const std::string exe = std::filesystem::absolute(argv[1]).string();
  size_t bytes = 64 << 20;
  int repeat = 3;
  int step = 6;
  for (int i = 2; i + 1 < argc; i += 2) {
    const std::string opt = argv[i];
    if (opt == "--megabytes") {
      bytes = std::stoul(argv[i + 1]) << 20;
    } else if (opt == "--step") {
      step = std::clamp(std::stoi(argv[i + 1]), 0, 6);
    } else if (opt == "--repeat") {
      repeat = std::max(1, std::stoi(argv[i + 1]));
    } else {
      Fail("unknown option " + opt);
    }
  }
  ::signal(SIGPIPE, SIG_IGN);
  std::printf(
      "%zu MB each run, median of %d runs, the program at buffer step %d; ser2net on 127.0.0.1"
      " serving a pseudo-terminal\n",
      bytes >> 20, repeat, step);
  std::vector<Figures> program, socat, rfc2217;
  for (int r = 0; r < repeat; ++r) {
    if (r % 2 == 1) socat.push_back(Run(exe, Relay::Socat, bytes, step));
    program.push_back(Run(exe, Relay::Program, bytes, step));
    if (r % 2 == 0) socat.push_back(Run(exe, Relay::Socat, bytes, step));
    rfc2217.push_back(Run(exe, Relay::ProgramRfc2217, bytes, step));
  }
  const Figures z = Median(program), s = Median(socat), t = Median(rfc2217);
  std::printf("\n  %-32s %12s %12s %8s %14s\n", "", "zelkora tcp", "socat tcp", "ratio",
              "zelkora 2217");
  auto row = [&](const char* what, double Figures::*field) {
    std::printf("  %-32s %12.2f %12.2f %8.2f %14.2f\n", what, z.*field, s.*field,
                s.*field != 0 ? z.*field / s.*field : 0.0, t.*field);
  };
  row("to the device, MB/s", &Figures::toDevice);
  row("from the device, MB/s", &Figures::fromDevice);
  row("both ways at once, MB/s (sum)", &Figures::bothWays);
  row("CPU s per 100 MB", &Figures::cpu);
  return 0;
}
