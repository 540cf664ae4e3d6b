// The built program with hostile and unlucky settings files: one it may not write, one
// whose lock another process holds at exit, one of a few megabytes of foreign content.
// Whatever happens, a termination ends the program promptly, and a save that failed ends
// it with status 1 and the reason on its error output.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <thread>

#include "support/ProgramProcess.h"
#include "support/SettingsValueNames.h"

namespace zelkora::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

const std::string kSettingsHeader = "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Devodovazar\\Zelkora]";
const std::string kPartialSettings = "REGEDIT4\n\n" + kSettingsHeader +
                                     "\n\"LogoType\"=dword:00000000\n"
                                     "\"NonFirstRun\"=dword:00000001\n";

// Whether every settings value has a line in the file.
bool SettingsComplete(const std::string& text) {
  for (const std::string& name : SettingsValueNames()) {
    if (text.find("\n\"" + name + "\"=") == std::string::npos) return false;
  }
  return true;
}

// `text` with the first `from` replaced by `to`; the test fails when there is none.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

class SettingsFileTest : public ::testing::Test {
 protected:
  std::string registry() const { return home.file("registry.reg"); }
  std::string errors() const { return ReadFile(home.file("stderr.txt")); }

  // Starts the program and returns once it has got as far as to take its instance lock,
  // past the point where a termination signal is its own to handle.
  void start(ProgramProcess& program) {
    std::filesystem::remove(home.file("Menu_for_Zelkora.lock"));
    program.errorFile = home.file("stderr.txt");
    program.start();
    ASSERT_TRUE(WaitFor([&] { return FileExists(home.file("Menu_for_Zelkora.lock")); }, 20s));
  }

  // A complete settings file as the program saves it: one run on a partial file made it.
  std::string settled() {
    WriteFile(registry(), kPartialSettings);
    ProgramProcess program(ZELKORA_EXE, home);
    start(program);
    EXPECT_TRUE(WaitFor([&] { return SettingsComplete(ReadFile(registry())); }, 20s));
    program.signal(SIGTERM);
    EXPECT_EQ(program.wait(20s), 0);
    return ReadFile(registry());
  }

  TempDir home;
};

TEST_F(SettingsFileTest, AFileThatCannotBeWrittenEndsATerminationWithStatus1AndTheReason) {
  struct Case {
    const char* what;
    bool runValueChanges;
  };
  for (const Case c : {Case{"only settings change", false}, Case{"the autorun entry too", true}}) {
    SCOPED_TRACE(c.what);
    std::string text =
        Replaced(settled(), "\"LastCplON\"=dword:00000001", "\"LastCplON\"=dword:00000000");
    if (c.runValueChanges) text = Replaced(text, "\"Zelkora\"=\"\"\n", "");
    WriteFile(registry(), text);
    ::chmod(registry().c_str(), 0444);

    ProgramProcess program(ZELKORA_EXE, home);
    start(program);
    program.signal(SIGTERM);
    EXPECT_EQ(program.wait(10s), 1) << "no message waits for an answer";
    EXPECT_NE(errors().find(registry()), std::string::npos) << errors();
    EXPECT_EQ(ReadFile(registry()), text);
    ::chmod(registry().c_str(), 0644);
  }
}

TEST_F(SettingsFileTest, ALockHeldAtExitIsWaitedForBrieflyAndASecondSignalEndsAtOnce) {
  for (const bool twice : {false, true}) {
    SCOPED_TRACE(twice ? "two signals" : "one signal");
    // Without one value the start writes the file, so its end shows that the load is over.
    const std::string text = Replaced(settled(), "\"LastCplON\"=dword:00000001\n", "");
    WriteFile(registry(), text);
    ProgramProcess program(ZELKORA_EXE, home);
    start(program);
    ASSERT_TRUE(WaitFor([&] { return SettingsComplete(ReadFile(registry())); }, 20s));
    const int lock = ::open((registry() + ".lock").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(lock, 0);
    ASSERT_EQ(::flock(lock, LOCK_EX), 0);
    const std::string loaded = ReadFile(registry());

    const auto signalled = Clock::now();
    program.signal(SIGTERM);
    if (twice) {
      std::this_thread::sleep_for(300ms);
      program.signal(SIGTERM);
      const std::optional<int> status = program.wait(1200ms);
      ASSERT_TRUE(status.has_value()) << "the second signal ends it at once";
      EXPECT_NE(*status, 0);
    } else {
      EXPECT_EQ(program.wait(10s), 1);
      EXPECT_GE(Clock::now() - signalled, 1s) << "the holder was given time";
      EXPECT_NE(errors().find(registry()), std::string::npos) << errors();
    }
    EXPECT_EQ(ReadFile(registry()), loaded);
    ::close(lock);
  }
}

TEST_F(SettingsFileTest, MegabytesOfForeignContentStartAndEndPromptlyAndStayAsTheyWere) {
  std::ostringstream values;
  for (int i = 0; i < 20000; ++i) {
    values << "\"Foreign" << i << "\"=dword:" << std::hex << (i + 0x10000000) << std::dec << "\n";
  }
  std::ostringstream keys;
  for (int i = 0; i < 20000; ++i) {
    keys << "\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Foreign\\Key" << i << "]\n\"Value\"=\"" << i
         << "\"\n";
  }
  WriteFile(registry(), kPartialSettings + values.str() + keys.str());

  // The termination comes during the start: it is honoured as soon as the settings are
  // read, and the end saves them.
  ProgramProcess program(ZELKORA_EXE, home);
  start(program);
  program.signal(SIGTERM);
  EXPECT_EQ(program.wait(20s), 0);
  const std::string saved = ReadFile(registry());
  EXPECT_TRUE(SettingsComplete(saved));
  EXPECT_NE(saved.find(values.str()), std::string::npos);
  EXPECT_NE(saved.find(keys.str()), std::string::npos);
}

}  // namespace
}  // namespace zelkora::test
