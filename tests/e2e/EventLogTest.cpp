// The built program's event log on stderr: the lines of a run that a vanished cable
// stops, that restarts after the countdown on a new cable and that ends on SIGTERM, each
// with its time; and the details --verbose adds.

#include <gtest/gtest.h>
#include <signal.h>

#include <regex>
#include <sstream>

#include "support/RelayRig.h"

namespace zelkora::test {
namespace {

using namespace std::chrono_literals;

// The event lines of a log, without their time, which must be there.
std::vector<std::string> EventLines(const std::string& log) {
  static const std::regex kLine(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d (zelkora\.[a-z]+: .*)$)");
  std::vector<std::string> lines;
  std::istringstream in(log);
  std::string line;
  std::smatch match;
  while (std::getline(in, line)) {
    if (std::regex_match(line, match, kLine)) {
      lines.push_back(match[1]);
    } else {
      EXPECT_EQ(line.find("zelkora."), std::string::npos) << "an event line without its time";
    }
  }
  return lines;
}

// "…передано из COM2 в COM3: 123 байт, из COM3 в COM2: 45 байт" → {123, 45}
std::pair<long, long> Counts(const std::string& line) {
  static const std::regex kCounts(R"(из COM2 в COM3: (\d+) байт, из COM3 в COM2: (\d+) байт$)");
  std::smatch match;
  if (!std::regex_search(line, match, kCounts)) return {-1, -1};
  return {std::stol(match[1]), std::stol(match[2])};
}

TEST(EventLog, ARunWithAFaultAndARestart) {
  RelayRig rig(ZELKORA_EXE, {.autoStart = true, .autoStartTime = 1});
  const std::string log = rig.home().file("stderr");
  rig.program().errorFile = log;
  rig.start();
  ASSERT_TRUE(rig.waitUntilRelaying(1, 20s));
  const std::vector<uint8_t> block(3000, 0x55);
  rig.farEnd(1).write(block);
  EXPECT_EQ(rig.collect(2, 500ms).size(), block.size());

  rig.farEnd(1).closeMaster();
  ASSERT_TRUE(rig.waitForHangUp(2, 10s));
  rig.replaceFarEnd(1);
  ASSERT_TRUE(rig.waitUntilRelaying(2, 20s));
  rig.program().signal(SIGTERM);
  ASSERT_EQ(rig.program().wait(20s), 0);

  const std::vector<std::string> lines = EventLines(ReadFile(log));
  for (const std::string& line : lines) std::printf("%s\n", line.c_str());
  const std::string port1 = "COM2 (" + rig.home().file("port1") + ")";
  const std::string start = "zelkora.relay: Связь включена: порт 1 " + port1 +
                            ", 115200 бит/с, 8N1, RTS/CTS; порт 2 COM3 (" +
                            rig.home().file("port2") +
                            "), 115200 бит/с, 8N1, RTS/CTS; обмен в обе стороны";
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[0], start);
  EXPECT_EQ(lines[1], "zelkora.relay: Фатальная ошибка порта " + port1 +
                          ": код 1011, «Ошибка при обмене DCB-блоками !»; связь прервана");
  EXPECT_EQ(lines[2].rfind("zelkora.relay: Связь выключена; передано из COM2 в COM3: ", 0), 0u);
  EXPECT_EQ(lines[3], "zelkora.relay: Автоперезапуск через 5 с");
  EXPECT_EQ(lines[4], "zelkora.relay: Автоперезапуск");
  EXPECT_EQ(lines[5], start);
  EXPECT_EQ(lines[6].rfind("zelkora.relay: Связь выключена; передано ", 0), 0u);
  // The first run moved the block and the probes; the second only probes, the other way.
  const auto [first1, first2] = Counts(lines[2]);
  EXPECT_GE(first1, static_cast<long>(block.size()));
  EXPECT_GE(first2, 0);
  const auto [second1, second2] = Counts(lines[6]);
  EXPECT_GE(second2, 1);
  EXPECT_LT(second1 + second2, static_cast<long>(block.size())) << "counted from the restart";
}

TEST(EventLog, VerboseAddsTheDetails) {
  RelayRig rig(ZELKORA_EXE);
  const std::string log = rig.home().file("stderr");
  rig.program().errorFile = log;
  rig.program().start({"--verbose"});
  ASSERT_TRUE(rig.waitUntilRelaying(1, 20s));
  rig.program().signal(SIGTERM);
  ASSERT_EQ(rig.program().wait(20s), 0);
  const std::vector<std::string> lines = EventLines(ReadFile(log));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1], "zelkora.relay: Буферы: приём 2048 байт, передача 4096 байт");
}

}  // namespace
}  // namespace zelkora::test
