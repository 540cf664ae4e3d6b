// The desktop's opener as the program runs it: which file a bare name means, the
// opener's verdict, and an opener that keeps running (a viewer in the foreground), which
// must neither hold the event loop up nor stay behind as a zombie.
#include "platform/linux/XdgShell.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <optional>

#include "support/PollLoop.h"
#include "support/ProgramProcess.h"
#include "support/TempDir.h"

namespace zelkora::test {
namespace {

using Clock = std::chrono::steady_clock;

// Runs from a folder of its own, so that the current directory is part of the fixture.
class XdgShellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char here[4096];
    ASSERT_NE(::getcwd(here, sizeof here), nullptr);
    previous = here;
    ASSERT_EQ(::chdir(cwd.path().c_str()), 0);
  }
  void TearDown() override { ASSERT_EQ(::chdir(previous.c_str()), 0); }

  // The verdict on `document`, waited for on the loop.
  std::optional<int> verdict(XdgShell& shell, const std::string& document) {
    std::optional<int> answer;
    shell.open(document, [&answer](int a) { answer = a; });
    EXPECT_FALSE(answer.has_value()) << "never from inside open()";
    loop.runUntil([&] { return answer.has_value(); }, 10000);
    return answer;
  }
  std::string opener(const std::string& body) {
    const std::string path = cwd.file("opener");
    WriteFile(path, "#!/bin/sh\n" + body + "\n");
    EXPECT_EQ(::chmod(path.c_str(), 0755), 0);
    return path;
  }

  TempDir cwd, beside, data;
  std::string previous;
  PollLoop loop;
};

TEST_F(XdgShellTest, BareNameFromCurrentFolderThenProgramFolders) {
  XdgShell shell(loop, {beside.path(), data.path()}, "true");
  EXPECT_EQ(shell.Resolve("Zelkora.txt"), "");
  EXPECT_EQ(verdict(shell, "Zelkora.txt"), Shell::FileNotFound);

  WriteFile(data.file("Zelkora.txt"), "data");
  EXPECT_EQ(shell.Resolve("Zelkora.txt"), data.file("Zelkora.txt"));
  WriteFile(beside.file("Zelkora.txt"), "beside");
  EXPECT_EQ(shell.Resolve("Zelkora.txt"), beside.file("Zelkora.txt"));
  WriteFile(cwd.file("Zelkora.txt"), "here");
  EXPECT_EQ(shell.Resolve("Zelkora.txt"), "Zelkora.txt");
  EXPECT_EQ(verdict(shell, "Zelkora.txt"), Shell::Opened);
}

TEST_F(XdgShellTest, NamesWithAFolderAreNotSearchedFor) {
  WriteFile(data.file("Zelkora.txt"), "data");
  XdgShell shell(loop, {data.path()}, "true");
  EXPECT_EQ(verdict(shell, "docs/Zelkora.txt"), Shell::FileNotFound);
  EXPECT_EQ(verdict(shell, data.file("Zelkora.txt")), Shell::Opened);
}

TEST_F(XdgShellTest, AddressesGoToTheOpenerAndItsVerdictCounts) {
  EXPECT_TRUE(XdgShell::HasScheme("http://zelkora.example/"));
  EXPECT_TRUE(XdgShell::HasScheme("mailto: Ivan <iz@zk.example>"));
  EXPECT_FALSE(XdgShell::HasScheme("Zelkora.txt"));
  EXPECT_FALSE(XdgShell::HasScheme("C:\\Zelkora.txt"));
  XdgShell opens(loop, {}, "true");
  EXPECT_EQ(verdict(opens, "http://zelkora.example/"), Shell::Opened);
  XdgShell missing(loop, {}, "no-such-opener-here");
  EXPECT_EQ(verdict(missing, "http://zelkora.example/"), Shell::NoAssociation);
  // xdg-open's own statuses: 3 no program for the type, 2 no such file, 4 failed.
  struct Case {
    int status;
    int verdict;
  };
  for (const Case& c : {Case{3, Shell::NoAssociation}, Case{2, Shell::FileNotFound}, Case{4, 0}}) {
    XdgShell shell(loop, {}, opener("sleep 0.1; exit " + std::to_string(c.status)));
    EXPECT_EQ(verdict(shell, "mailto:x@y"), c.verdict) << c.status;
    EXPECT_EQ(shell.running(), 0u);
  }
}

// On a plain desktop xdg-open runs the viewer in the foreground and returns only when the
// operator closes it: opening must not wait for that, and the opener is reaped at its end.
TEST_F(XdgShellTest, AnOpenerThatKeepsRunningHoldsNothingUpAndIsReaped) {
  const std::string pidFile = cwd.file("pid");
  const std::string closeFile = cwd.file("closed");
  XdgShell shell(loop, {},
                 opener("echo $$ > '" + pidFile + "'; while [ ! -e '" + closeFile +
                        "' ]; do sleep 0.02; done; exit 3"),
                 300);
  std::optional<int> answer;
  const auto start = Clock::now();
  shell.open("http://zelkora.example/", [&answer](int a) { answer = a; });
  EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(100));
  // The loop goes on meanwhile; after the verdict time the opener counts as a viewer.
  int ticks = 0;
  auto timer = loop.createTimer();
  timer->setInterval(10);
  timer->onTick = [&ticks] { ++ticks; };
  timer->setEnabled(true);
  ASSERT_TRUE(loop.runUntil([&] { return answer.has_value(); }, 5000));
  EXPECT_EQ(answer, Shell::Opened);
  EXPECT_GT(ticks, 10);
  ASSERT_TRUE(WaitFor([&] { return !ReadFile(pidFile).empty(); }, std::chrono::seconds(5)));
  const pid_t pid = std::stoi(ReadFile(pidFile));
  EXPECT_EQ(shell.running(), 1u);

  // The viewer is closed: its late status changes nothing, and it leaves no zombie.
  WriteFile(closeFile, "");
  ASSERT_TRUE(loop.runUntil([&] { return shell.running() == 0; }, 5000));
  EXPECT_EQ(answer, Shell::Opened);
  EXPECT_EQ(::waitpid(pid, nullptr, WNOHANG), -1) << "already reaped";
  EXPECT_EQ(errno, ECHILD);
}

}  // namespace
}  // namespace zelkora::test
