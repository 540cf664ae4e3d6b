// The built program where no window can be shown: no display to connect to, or a window
// system whose platform plugin cannot start. One line on stderr names the cause, the
// status is 1, and nothing has been touched.

#include <gtest/gtest.h>

#include "support/ProgramProcess.h"
#include "support/RunCommand.h"

namespace zelkora::test {
namespace {

TEST(NoDisplay, EndsWithOneLineNamingTheCause) {
  struct Case {
    const char* platform;
    const char* display;
    const char* cause;
  };
  for (const Case& c : {Case{"xcb", ":77", "could not connect to display :77"},
                        Case{"xcb", "", "could not connect to display"},
                        Case{"no-such-plugin", "", "\"no-such-plugin\""}}) {
    SCOPED_TRACE(c.platform + std::string(" ") + c.display);
    TempDir home;
    const CommandResult run =
        RunCommand({ZELKORA_EXE}, {{"QT_QPA_PLATFORM", c.platform},
                                   {"DISPLAY", c.display},
                                   {"WAYLAND_DISPLAY", ""},
                                   {"ZELKORA_REGISTRY", home.file("registry.reg")},
                                   {"XDG_RUNTIME_DIR", home.path()},
                                   {"XDG_CONFIG_HOME", home.file("config")}});
    EXPECT_EQ(run.status, 1) << run.output;
    ASSERT_FALSE(run.output.empty());
    EXPECT_EQ(run.output.find('\n'), run.output.size() - 1) << run.output;
    EXPECT_EQ(run.output.rfind("zelkora: ", 0), 0u) << run.output;
    EXPECT_NE(run.output.find(c.cause), std::string::npos) << run.output;
    EXPECT_FALSE(FileExists(home.file("registry.reg")));
  }
}

}  // namespace
}  // namespace zelkora::test
