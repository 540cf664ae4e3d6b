// The built program's command line: the requests that only print answer and end at once,
// with no display, without creating or changing anything of the user's (settings file,
// settings folder, instance lock); a mistake ends with status 2 and the usage on stderr.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <regex>

#include "model/Version.h"
#include "support/ProgramProcess.h"
#include "support/PtyPair.h"

namespace zelkora::test {
namespace {

using namespace std::chrono_literals;

struct Answer {
  int status = -1;
  std::string out;
  std::string err;
};

// Everything below `folder` with its size and modification time.
std::vector<std::string> Snapshot(const std::string& folder) {
  std::vector<std::string> entries;
  for (const auto& e : std::filesystem::recursive_directory_iterator(folder)) {
    struct stat st {};
    ::lstat(e.path().c_str(), &st);
    entries.push_back(e.path().string() + " " + std::to_string(st.st_size) + " " +
                      std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec));
  }
  std::sort(entries.begin(), entries.end());
  return entries;
}

class CommandLineRequest : public ::testing::Test {
 protected:
  // Runs the program with `words` in a home of its own and no display at all. The
  // answer's streams go to files outside that home.
  Answer run(const std::vector<std::string>& words) {
    ProgramProcess program(ZELKORA_EXE, home);
    program.environment["QT_QPA_PLATFORM"] = "xcb";
    program.environment["DISPLAY"] = "";
    program.environment["WAYLAND_DISPLAY"] = "";
    program.outputFile = streams.file("out");
    program.errorFile = streams.file("err");
    program.start(words);
    const std::optional<int> status = program.wait(10s);
    EXPECT_TRUE(status.has_value()) << "still running";
    return {status.value_or(-1), ReadFile(streams.file("out")), ReadFile(streams.file("err"))};
  }
  TempDir home;
  TempDir streams;
};

TEST_F(CommandLineRequest, HelpAndVersionPrintAndTouchNothing) {
  const Answer help = run({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.err, "");
  for (const char* wanted : {"Использование: zelkora", "  /a ", "  --ports ", "  --version ",
                             "  --verbose ", "  --trace ФАЙЛ ", "ZELKORA_REGISTRY"}) {
    EXPECT_NE(help.out.find(wanted), std::string::npos) << wanted;
  }
  EXPECT_NE(help.out.find("  " + home.file("registry.reg") + "\n"), std::string::npos)
      << "the settings file this start would use\n"
      << help.out;

  const Answer version = run({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "Zelkora " + version::VersionLine() + "\n");
  EXPECT_EQ(version.out, "Zelkora v1.000.073/Stable  Eng.v2.21b  H/W Rev1.5C\n");
  EXPECT_EQ(version.err, "");

  EXPECT_EQ(run({"/a", "-h"}).status, 0) << "a request wins over the start";
  EXPECT_TRUE(Snapshot(home.path()).empty()) << "no settings, no folder, no lock";
}

TEST_F(CommandLineRequest, AnUnknownOptionEndsWithStatusTwoAndTheUsage) {
  const Answer wrong = run({"/a", "--bogus"});
  EXPECT_EQ(wrong.status, 2);
  EXPECT_EQ(wrong.out, "");
  EXPECT_EQ(wrong.err.substr(0, wrong.err.find('\n')), "zelkora: неизвестный параметр «--bogus»");
  EXPECT_NE(wrong.err.find("\nИспользование: zelkora"), std::string::npos) << wrong.err;
  EXPECT_TRUE(Snapshot(home.path()).empty());
}

TEST_F(CommandLineRequest, PortsShowsEachNamedDeviceAndLeavesTheSettingsAsTheyWere) {
  PtyPair cable;
  WriteFile(home.file("registry.reg"),
            "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Devodovazar\\Zelkora\\Ports]\n"
            "\"COM2\"=\"" +
                cable.slavePath() + "\"\n\"COM3\"=\"/dev/zelkora-unplugged\"\n");
  WriteFile(home.file("registry.reg.lock"), "");
  const std::vector<std::string> before = Snapshot(home.path());

  const Answer ports = run({"--ports"});
  EXPECT_EQ(ports.status, 0);
  EXPECT_EQ(ports.err, "");
  EXPECT_NE(ports.out.find("\n  COM2   " + cable.slavePath() + " — есть, доступ есть\n"),
            std::string::npos)
      << ports.out;
  EXPECT_NE(ports.out.find("\n  COM3   /dev/zelkora-unplugged — нет устройства\n"),
            std::string::npos)
      << ports.out;
  EXPECT_TRUE(std::regex_search(ports.out, std::regex("^COM-имена:\n(  COM.*\n)+"
                                                      "Устройства без COM-имени:\n")))
      << ports.out;
  EXPECT_EQ(Snapshot(home.path()), before);
}

}  // namespace
}  // namespace zelkora::test
