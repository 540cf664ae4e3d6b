// The start command the built program stores when its file is replaced while it runs, as
// a package upgrade does: the Run value and the desktop's autostart entry must still name
// a program that starts.

#include <gtest/gtest.h>
#include <signal.h>

#include <cstdio>
#include <filesystem>

#include "support/ProgramProcess.h"
#include "support/RunCommand.h"

namespace zelkora::test {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

TEST(AutostartEntry, UpgradeWhileRunningKeepsTheStartCommandValid) {
  TempDir home;
  const std::string folder = home.file("my 100% $dir");
  fs::create_directory(folder);
  const std::string program = folder + "/zelkora";
  fs::copy_file(ZELKORA_EXE, program);
  WriteFile(home.file("registry.reg"),
            "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Devodovazar\\Zelkora]\n"
            "\"LogoType\"=dword:00000000\n\"NonFirstRun\"=dword:00000001\n"
            "\"AutoRun\"=dword:00000001\n");
  ProgramProcess running(program, home);
  running.start();
  ASSERT_TRUE(WaitFor(
      [&] { return ReadFile(running.registryPath()).find("HWPortOverride") != std::string::npos; },
      20s));
  // The upgrade: the new file is renamed over the running one.
  fs::copy_file(ZELKORA_EXE, program + ".new");
  ASSERT_EQ(std::rename((program + ".new").c_str(), program.c_str()), 0);
  running.signal(SIGTERM);
  ASSERT_EQ(running.wait(20s), 0);

  const std::string saved = ReadFile(running.registryPath());
  EXPECT_NE(saved.find("\"Zelkora\"=\"" + program + " /a\"\n"), std::string::npos) << saved;
  const std::string entryPath = home.file("config/autostart/zelkora.desktop");
  const std::string entry = ReadFile(entryPath);
  EXPECT_EQ(entry.find("deleted"), std::string::npos) << entry;
  const CommandResult check = RunCommand({"desktop-file-validate", entryPath});
  EXPECT_EQ(check.status, 0) << check.output << entry;
  EXPECT_EQ(check.output, "");
}

}  // namespace
}  // namespace zelkora::test
