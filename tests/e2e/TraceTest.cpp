// The traffic trace of the built program: a run with data both ways, a pause pressed on
// the panel (on a display of the test's own), a device that goes away and the restart
// after the countdown, read back line by line against what was sent, into the file the
// command line names rather than the settings' one; and a trace that cannot be written (a
// full device, a folder nobody may write to), which costs one line of the event log on
// standard error and nothing of the relay.

#include <gtest/gtest.h>
#include <signal.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "support/BytePattern.h"
#include "support/FarEndTransfer.h"
#include "support/RelayRig.h"
#include "support/TraceFiles.h"
#include "support/VirtualDisplay.h"

namespace zelkora::test {
namespace {

using namespace std::chrono_literals;

constexpr auto kRelayComesOn = 20s;

std::string LocalTimeNow() {
  timespec ts{};
  ::clock_gettime(CLOCK_REALTIME, &ts);
  tm local{};
  localtime_r(&ts.tv_sec, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  char ms[24];
  std::snprintf(ms, sizeof ms, ".%03ld", ts.tv_nsec / 1000000);
  return std::string(text) + ms;
}

// Data both ways at once, each byte checked where it arrives.
void Exchange(RelayRig& rig, std::vector<uint8_t> there, std::vector<uint8_t> back) {
  FarEndTransfer a(rig.farEnd(1).master(), rig.farEnd(2).master(), std::move(there));
  FarEndTransfer b(rig.farEnd(2).master(), rig.farEnd(1).master(), std::move(back));
  a.start(30s);
  b.start(30s);
  for (FarEndTransfer* t : {&a, &b}) {
    const FarEndTransfer::Result r = t->finish();
    EXPECT_EQ(r.received, t->data().size());
    EXPECT_FALSE(r.firstMismatch.has_value());
  }
}

// Data that never starts like the numbered probes of RelayRig::waitUntilRelaying.
std::vector<uint8_t> Data(size_t n, uint32_t seed) {
  std::vector<uint8_t> bytes = bytePattern(n, seed);
  bytes[0] = 0xFF;
  return bytes;
}

// Takes the probes 0, 1, 2 ... off the front of `bytes`; false when there are none.
bool TakeProbes(std::vector<uint8_t>& bytes, size_t& at) {
  const size_t begin = at;
  while (at < bytes.size() && bytes[at] == static_cast<uint8_t>(at - begin)) ++at;
  return at > begin;
}

bool Follows(const std::vector<uint8_t>& bytes, size_t& at, const std::vector<uint8_t>& part) {
  if (bytes.size() - at < part.size() ||
      !std::equal(part.begin(), part.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at))) {
    return false;
  }
  at += part.size();
  return true;
}

// The pause button of the panel at the top left corner of a display without frames:
// the relay buttons' frame at 8,130, the button at 72,9 in it, 65 x 37.
constexpr int kPauseX = 8 + 72 + 32;
constexpr int kPauseY = 130 + 9 + 18;

TEST(TrafficTrace, RunWithAPauseAFaultAndItsRestartIsTracedByteForByte) {
  TempDir traceDir;
  const std::string path = traceDir.file("relay.trace");
  // The settings name a trace too: the command line wins.
  const std::string settingsTrace = traceDir.file("settings.trace");
  VirtualDisplay display;
  RelayRig rig(
      ZELKORA_EXE,
      {.autoStart = true, .autoStartTime = 1, .traceFile = settingsTrace, .panelAtTopLeft = true});
  rig.program().environment["QT_QPA_PLATFORM"] = "xcb";
  rig.program().environment["DISPLAY"] = display.name();
  // Under the address sanitizer: libxkbcommon-x11 hands strndup() fixed-length names that
  // are not NUL-terminated, which strict string checks take for an overflow while Qt
  // connects to the display. Not the program's: that one check is left out here.
  if (const char* asan = std::getenv("ASAN_OPTIONS")) {
    rig.program().environment["ASAN_OPTIONS"] = std::string(asan) + ":strict_string_checks=0";
  }
  const std::string before = LocalTimeNow();
  rig.start({"--trace", path});
  ASSERT_TRUE(rig.waitUntilRelaying(1, kRelayComesOn));
  const auto there1 = Data(20000, 1), back1 = Data(12000, 2);
  Exchange(rig, there1, back1);

  // Paused, the relay takes what arrives and holds it until it resumes.
  ASSERT_TRUE(display.waitForTitle("В К Л", 10s));
  ASSERT_TRUE(display.click(kPauseX, kPauseY));
  ASSERT_TRUE(display.waitForTitle("Пауза", 10s));
  const auto held = Data(300, 9);
  ASSERT_EQ(rig.farEnd(1).write(held), held.size());
  EXPECT_TRUE(rig.collect(2, 500ms).empty());
  ASSERT_TRUE(display.click(kPauseX, kPauseY));
  std::vector<uint8_t> released;
  WaitFor(
      [&] {
        const auto got = rig.collect(2, 100ms);
        released.insert(released.end(), got.begin(), got.end());
        return released.size() >= held.size();
      },
      10s);
  EXPECT_EQ(released, held);

  // The device on port 2 goes away; a new one comes back under the same name.
  rig.farEnd(2).closeMaster();
  ASSERT_TRUE(rig.waitForHangUp(1, 10s));
  rig.replaceFarEnd(2);
  ASSERT_TRUE(rig.waitUntilRelaying(1, kRelayComesOn));
  const auto there2 = Data(5000, 3), back2 = Data(7000, 4);
  Exchange(rig, there2, back2);

  rig.program().signal(SIGTERM);
  ASSERT_EQ(rig.program().wait(20s), 0);
  const std::string after = LocalTimeNow();
  EXPECT_FALSE(FileExists(settingsTrace));

  const std::vector<TraceLine> lines = ParseTrace(ReadFile(path));
  ASSERT_FALSE(lines.empty());
  std::vector<std::string> events;
  std::string previous = before;
  for (const TraceLine& line : lines) {
    if (!line.isData()) events.push_back(line.event);
    EXPECT_LE(previous, line.time) << "times out of order or not local";
    previous = line.time;
  }
  EXPECT_LE(previous, after);
  EXPECT_EQ(events, (std::vector<std::string>{
                        "Связь включена: COM2 <> COM3",
                        "Пауза",
                        "Продолжение",
                        "COM3: ошибка 1011: Фатальная ошибка порта COM3 ! Связь прервана! Ошибка "
                        "при обмене DCB-блоками !",
                        "Связь выключена",
                        "Связь включена: COM2 <> COM3",
                        "Связь выключена",
                    }));

  // Port 1 to port 2: probes, the first data, probes again after the restart, the rest.
  std::vector<uint8_t> there = TraceBytes(lines, "COM2");
  size_t at = 0;
  EXPECT_TRUE(TakeProbes(there, at));
  EXPECT_TRUE(Follows(there, at, there1));
  EXPECT_TRUE(Follows(there, at, held));
  EXPECT_TRUE(TakeProbes(there, at));
  EXPECT_TRUE(Follows(there, at, there2));
  EXPECT_EQ(at, there.size());
  std::vector<uint8_t> back = back1;
  back.insert(back.end(), back2.begin(), back2.end());
  EXPECT_EQ(TraceBytes(lines, "COM3"), back);
  for (const TraceLine& line : lines) {
    if (line.isData()) {
      EXPECT_EQ(line.to, line.from == "COM2" ? "COM3" : "COM2");
    }
  }
}

std::vector<std::string> TraceComplaints(const std::string& errors) {
  std::vector<std::string> found;
  std::istringstream in(errors);
  for (std::string line; std::getline(in, line);) {
    if (line.find("Трасса") != std::string::npos) found.push_back(line);
  }
  return found;
}

TEST(TrafficTrace, ATraceThatCannotBeWrittenCostsOneLineAndNothingOfTheRelay) {
  TempDir scratch;
  struct Case {
    std::string path;
    bool onCommandLine;
    const char* complaint;
  };
  const Case cases[] = {
      {"/dev/full", false, "Трасса не записывается: "},
      {UnwritableFolder(scratch) + "/trace", true, "Трасса не открыта: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    RelayRig rig(ZELKORA_EXE, {.traceFile = c.onCommandLine ? "" : c.path});
    rig.program().errorFile = scratch.file("stderr.txt");
    rig.start(c.onCommandLine ? std::vector<std::string>{"--trace=" + c.path}
                              : std::vector<std::string>{});
    ASSERT_TRUE(rig.waitUntilRelaying(1, kRelayComesOn));
    Exchange(rig, Data(200000, 5), Data(150000, 6));
    Exchange(rig, Data(30000, 7), Data(40000, 8));
    rig.program().signal(SIGTERM);
    ASSERT_EQ(rig.program().wait(20s), 0);
    const auto complaints = TraceComplaints(ReadFile(scratch.file("stderr.txt")));
    ASSERT_EQ(complaints.size(), 1u);
    // The event log's line: its time, its category, the complaint naming the file.
    const std::string& line = complaints[0];
    int date[6] = {};
    int timeEnd = 0;
    EXPECT_EQ(std::sscanf(line.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%n", &date[0], &date[1], &date[2],
                          &date[3], &date[4], &date[5], &timeEnd),
              6)
        << line;
    EXPECT_EQ(timeEnd, 19) << line;
    EXPECT_EQ(line.find(std::string(" zelkora.relay: ") + c.complaint + c.path + ": "), 19u)
        << line;
  }
}

}  // namespace
}  // namespace zelkora::test
