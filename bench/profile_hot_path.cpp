// Profile of the relay's hot path in counts that do not depend on the machine's load: the
// built program under callgrind, relaying bursts at a line's pace both ways between two
// pseudo-terminal cables (as relay_bench sets them up), with the instructions it executes
// per burst relayed and the functions that take them.
//
//   profile_hot_path <path of zelkora> [--seconds 10] [--bursts 100] [--burst 16]
//                    [--warm-up 3] [--step 2] [--top 30] [--keep FOLDER] [--together]
//
// Needs valgrind (callgrind, callgrind_control, callgrind_annotate; Debian package
// valgrind). The program starts with instrumentation off, so its start-up counts for
// nothing; after --warm-up seconds of traffic, instrumentation is switched on for
// --seconds of traffic (--bursts bursts of --burst bytes a second each way, every byte
// checked where it arrives) and off again, and that stretch is dumped. The two far ends
// send half a burst's time apart, so that every burst is a wake-up of its own and the
// count per burst does not depend on how the bursts happened to share wake-ups;
// --together sends them at the same instants, as relay_bench does. Printed: user-space
// instructions (Ir) per burst relayed and per loop pass (a call of poll/ppoll, which is
// one wake-up of the event thread), and the top inclusive functions. The default rate is
// modest so that the program under valgrind keeps up; the counts are those of the
// program's own code and libraries (kernel work is not counted). --keep keeps the dump
// in FOLDER for callgrind_annotate or kcachegrind.

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/LineRate.h"
#include "support/Options.h"
#include "support/Process.h"

namespace zelkora::bench {
namespace {

namespace fs = std::filesystem;

struct Options {
  double seconds = 10;
  int bursts = 100;
  int burst = 16;
  double warmUp = 3;
  int step = 2;
  int top = 30;
  std::string keep;
  bool together = false;
};

// Runs a command line of tools; its exit status.
int Run(const std::string& command) {
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Slurp(const std::string& command) {
  std::string out;
  if (FILE* p = ::popen(command.c_str(), "r")) {
    char buf[4096];
    size_t n = 0;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    ::pclose(p);
  }
  return out;
}

// What one dump counted: every instruction, and the calls of the loop's poll.
struct Dump {
  double instructions = 0;
  double polls = 0;
};

// Reads a callgrind dump: the total from its "totals:"/"summary:" line, and the calls to
// poll and ppoll from its call lines (function names are compressed to "(id)" after their
// first mention).
Dump ReadDump(const std::string& file) {
  static const std::set<std::string> kPolls{"poll", "ppoll", "__poll", "__ppoll"};
  std::ifstream in(file);
  Dump d;
  std::map<std::string, std::string> names;
  bool pollCall = false;
  const std::regex named(R"(^c?fn=(\(\d+\))(?: (.*))?$)");
  std::smatch m;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("totals:", 0) == 0 || line.rfind("summary:", 0) == 0) {
      d.instructions = std::stod(line.substr(line.find(':') + 1));
    } else if (std::regex_match(line, m, named)) {
      if (m[2].matched) names[m[1]] = m[2];
      if (line[0] == 'c') pollCall = kPolls.count(names[m[1]]) > 0;
    } else if (line.rfind("calls=", 0) == 0) {
      if (pollCall) d.polls += std::stod(line.substr(6));
      pollCall = false;
    }
  }
  return d;
}

void Profile(const std::string& exe, const Options& o) {
  if (Run("command -v valgrind callgrind_control callgrind_annotate >/dev/null") != 0) {
    Fail("needs valgrind (callgrind_control, callgrind_annotate): apt-get install valgrind");
  }
  std::string dir = (fs::temp_directory_path() / "zelkora-profile-XXXXXX").string();
  if (::mkdtemp(dir.data()) == nullptr) Fail("mkdtemp failed");
  Cable one, two;
  std::ofstream(dir + "/registry.reg")
      << RelaySettings(one.slave(), two.slave(), Dword("BufSize", o.step) + Dword("UpdateRate", 2));
  const std::string out = dir + "/callgrind.out";
  auto program = std::make_unique<ChildProcess>(
      std::vector<std::string>{"valgrind", "--tool=callgrind", "--instr-atstart=no",
                               "--callgrind-out-file=" + out, exe},
      std::map<std::string, std::string>{{"ZELKORA_REGISTRY", dir + "/registry.reg"},
                                         {"XDG_RUNTIME_DIR", dir},
                                         {"XDG_CONFIG_HOME", dir + "/config"},
                                         {"HOME", dir},
                                         {"QT_QPA_PLATFORM", "offscreen"}},
      dir + "/valgrind.log");
  const std::string pid = std::to_string(program->pid());
  if (!WaitUntilRelaying(one, two, std::chrono::seconds(300))) {
    Fail("the relay does not pass data (see " + dir + "/valgrind.log)");
  }
  const int rate = o.bursts * o.burst;
  auto traffic = [&](double seconds) {
    const LineRateFigures f = MeasureLineRate(
        one.fd(), two.fd(), seconds, [] { return 0.0; }, [] { return 0.0; }, rate, o.burst,
        !o.together);
    if (!f.intact) Fail("bytes were lost, changed or reordered");
    return f;
  };
  traffic(o.warmUp);
  if (Run("callgrind_control -i on " + pid + " >/dev/null") != 0) Fail("callgrind_control failed");
  const LineRateFigures measured = traffic(o.seconds);
  if (Run("callgrind_control -i off " + pid + " >/dev/null") != 0 ||
      Run("callgrind_control -d " + pid + " >/dev/null") != 0) {
    Fail("callgrind_control failed");
  }
  // The dump of the measured stretch: the only one with a number behind the name.
  std::string dump;
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("callgrind.out.", 0) == 0) dump = entry.path().string();
  }
  if (dump.empty()) Fail("no callgrind dump in " + dir);
  program.reset();
  const Dump d = ReadDump(dump);
  const auto bursts = static_cast<double>(measured.bursts);
  std::printf("%s: %.0f s at %d bursts/s of %d bytes each way (%s), buffer step %d\n", exe.c_str(),
              o.seconds, o.bursts, o.burst, o.together ? "together" : "staggered", o.step);
  std::printf("  bursts relayed (both ways)      %12.0f\n", bursts);
  std::printf("  instructions (Ir)               %12.0f\n", d.instructions);
  std::printf("  Ir per burst                    %12.0f\n",
              bursts > 0 ? d.instructions / bursts : 0);
  std::printf("  loop passes (poll calls)        %12.0f\n", d.polls);
  std::printf("  Ir per loop pass                %12.0f\n",
              d.polls > 0 ? d.instructions / d.polls : 0);
  std::printf("  bursts per loop pass            %12.2f\n", d.polls > 0 ? bursts / d.polls : 0);
  std::printf("\nTop inclusive functions:\n");
  std::istringstream table(Slurp("callgrind_annotate --inclusive=yes " + dump + " 2>/dev/null"));
  bool started = false;
  int shown = 0;
  for (std::string line; std::getline(table, line) && shown < o.top;) {
    if (!started) {
      started = line.find("file:function") != std::string::npos;
      continue;
    }
    if (line.find_first_not_of(" -") == std::string::npos) continue;
    std::printf("  %s\n", line.substr(0, 150).c_str());
    ++shown;
  }
  if (!o.keep.empty()) {
    fs::create_directories(o.keep);
    fs::copy_file(dump, fs::path(o.keep) / "callgrind.out", fs::copy_options::overwrite_existing);
    std::printf("\nDump kept in %s/callgrind.out\n", o.keep.c_str());
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace zelkora::bench

int main(int argc, char** argv) {
  using namespace zelkora::bench;
  if (argc < 2) {
    std::fprintf(stderr,
                 "usage: %s <zelkora> [--seconds 10] [--bursts 100] [--burst 16] [--warm-up 3]"
                 " [--step 2] [--top 30] [--keep FOLDER] [--together]\n",
                 argv[0]);
    return 2;
  }
  Options o;
  ParseOptions(argc, argv, 2, {"--together"},
               [&](const std::string& opt, const std::string& value) {
                 if (opt == "--together") {
                   o.together = true;
                 } else if (opt == "--seconds") {
                   o.seconds = std::stod(value);
                 } else if (opt == "--bursts") {
                   o.bursts = std::max(1, std::stoi(value));
                 } else if (opt == "--burst") {
                   o.burst = std::clamp(std::stoi(value), 1, 256);
                 } else if (opt == "--warm-up") {
                   o.warmUp = std::stod(value);
                 } else if (opt == "--step") {
                   o.step = std::stoi(value);
                 } else if (opt == "--top") {
                   o.top = std::stoi(value);
                 } else if (opt == "--keep") {
                   o.keep = value;
                 } else {
                   Fail("unknown option " + opt);
                 }
               });
  ::signal(SIGPIPE, SIG_IGN);
  Profile(std::filesystem::absolute(argv[1]).string(), o);
  return 0;
}
