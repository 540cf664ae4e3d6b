// The start-with-the-desktop entry as the desktop reads it: checked by the desktop's own
// validator and started by its own launcher (GLib's), from folders with awkward names;
// and the program path it carries, stable across an upgrade of the running file.

#include "platform/linux/XdgAutostart.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform/linux/LinuxSystemInfo.h"
#include "support/ProgramProcess.h"
#include "support/RunCommand.h"

namespace zelkora::test {
namespace {

namespace fs = std::filesystem;

// A stand-in for the program: it writes the name it was started by and its arguments.
void WriteProgram(const std::string& path, const std::string& report) {
  WriteFile(path, "#!/bin/sh\nprintf '%s\\n' \"$0\" \"$@\" > '" + report + "'\n");
  ASSERT_EQ(::chmod(path.c_str(), 0755), 0);
}

TEST(XdgAutostartTest, EntryIsValidAndStartsTheProgramFromAwkwardFolders) {
  for (const char* name :
       {"plain", "with blanks", "my 100% $dir", "100%f and %%u", "quote\"d", "single'd",
        "back\\slash\\", "tick`s and $(HOME)", "semi;colon & pipe| <in> >out",
        "~tilde #hash *star ?q", "Программы Зелкоры", "tab\there", "new\nline", "=equals=[x]"}) {
    SCOPED_TRACE(name);
    TempDir home;
    const std::string folder = home.file(name);
    ASSERT_TRUE(fs::create_directory(folder));
    const std::string program = folder + "/zelkora";
    WriteProgram(program, home.file("started"));
    XdgAutostart autostart(home.file("autostart"));
    ASSERT_TRUE(autostart.writeEntry(program + " /a", true));

    const CommandResult check = RunCommand({"desktop-file-validate", autostart.entryPath()});
    EXPECT_EQ(check.status, 0) << check.output << ReadFile(autostart.entryPath());
    EXPECT_EQ(check.output, "");

    const CommandResult launch = RunCommand({"gio", "launch", autostart.entryPath()});
    EXPECT_EQ(launch.status, 0) << launch.output << ReadFile(autostart.entryPath());
    ASSERT_TRUE(
        WaitFor([&] { return FileExists(home.file("started")); }, std::chrono::seconds(10)));
    EXPECT_EQ(ReadFile(home.file("started")), program + "\n/a\n");
  }
}

TEST(XdgAutostartTest, SwitchedOffTheEntryStaysAndIsHidden) {
  TempDir home;
  XdgAutostart autostart(home.file("autostart"));
  ASSERT_TRUE(autostart.writeEntry("/opt/zelkora/bin/zelkora /a", false));
  const std::string entry = ReadFile(autostart.entryPath());
  EXPECT_NE(entry.find("Exec=/opt/zelkora/bin/zelkora /a\n"), std::string::npos) << entry;
  EXPECT_NE(entry.find("Hidden=true\n"), std::string::npos);
  EXPECT_NE(entry.find("X-GNOME-Autostart-enabled=false\n"), std::string::npos);
  const CommandResult check = RunCommand({"desktop-file-validate", autostart.entryPath()});
  EXPECT_EQ(check.status, 0) << check.output;
}

// The program's own file as /proc/self/exe names it, in a fake tree.
class ExecutablePathTest : public ::testing::Test {
 protected:
  void SetUp() override { fs::create_directories(root + "/proc/self"); }
  void program(const std::string& path) {
    fs::create_directories(fs::path(path).parent_path());
    WriteFile(path, "binary");
  }
  void runningFile(const std::string& target) {
    fs::remove(root + "/proc/self/exe");
    fs::create_symlink(target, root + "/proc/self/exe");
  }

  TempDir tree;
  const std::string root = tree.path();
  const std::string installed = root + "/usr/bin/zelkora";
};

TEST_F(ExecutablePathTest, ReplacedWhileRunningNamesTheFileInItsPlace) {
  program(installed);
  runningFile(installed + " (deleted)");
  EXPECT_EQ(LinuxSystemInfo(root, installed).executablePath(), installed);
  const std::string built = root + "/home/op/build/zelkora";
  program(built);
  runningFile(built + " (deleted)");
  EXPECT_EQ(LinuxSystemInfo(root, installed).executablePath(), built);
  EXPECT_EQ(LinuxSystemInfo(root).executablePath(), built);
}

TEST_F(ExecutablePathTest, TheInstalledProgramIsNamedByItsInstalledName) {
  // The installed name is a link to where a package keeps the file.
  const std::string kept = root + "/usr/lib/zelkora/zelkora";
  program(kept);
  fs::create_directories(root + "/usr/bin");
  fs::create_symlink(kept, installed);
  runningFile(kept);
  EXPECT_EQ(LinuxSystemInfo(root, installed).executablePath(), installed);
  // A copy elsewhere (a build folder) is itself, also when an installation exists.
  const std::string copy = root + "/home/op/zelkora";
  program(copy);
  runningFile(copy);
  EXPECT_EQ(LinuxSystemInfo(root, installed).executablePath(), copy);
  // A path that merely ends like the mark, and exists, is kept as it is.
  const std::string odd = root + "/home/op/zelkora (deleted)";
  program(odd);
  runningFile(odd);
  EXPECT_EQ(LinuxSystemInfo(root, installed).executablePath(), odd);
}

}  // namespace
}  // namespace zelkora::test
