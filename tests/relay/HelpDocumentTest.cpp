// The help document opened from the panel's button and from the tray menu: the desktop's
// two refusals with their exact warnings (the document's name as caption), nothing when
// it opens, and the relay going on while the desktop's opener has not answered yet.

#include <gtest/gtest.h>

#include "sim/support/World.h"

namespace zelkora::sim {
namespace {

const char* const kNoFile = "Файл невозможно открыть, так как он не существует!";
const char* const kNoProgram =
    "Файл/URL невозможно открыть, так как его тип не ассоциирован ни с одной программой.";

struct Case {
  const char* from;
  int answer;
  const char* warning;  // none: no box
};

TEST(HelpDocument, WarningsFromThePanelAndFromTheTrayMenu) {
  const Case cases[] = {
      {"panel", Shell::FileNotFound, kNoFile},    {"panel", Shell::NoAssociation, kNoProgram},
      {"panel", Shell::Opened, nullptr},          {"tray", Shell::FileNotFound, kNoFile},
      {"tray", Shell::NoAssociation, kNoProgram}, {"tray", Shell::Opened, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " " + std::to_string(c.answer));
    World w;
    w.settings().NonFirstRun = true;
    ASSERT_TRUE(w.start());
    w.shell.answers["Zelkora.txt"] = c.answer;
    if (std::string(c.from) == "panel") {
      w.program.panelCommands.cmdHelp_Click();
    } else {
      w.tray.chooseNext = TrayMenuItem::mnuTrayHelp;
      w.program.trayMenu.Tray_MouseDown(2);
    }
    EXPECT_EQ(w.shell.opened, std::vector<std::string>{"Zelkora.txt"});
    if (c.warning == nullptr) {
      EXPECT_TRUE(w.op.messages.empty());
      continue;
    }
    ASSERT_EQ(w.op.messages.size(), 1u);
    const Message& m = w.op.messages[0];
    EXPECT_EQ(m.text, c.warning);
    EXPECT_EQ(m.title, "Zelkora.txt");
    EXPECT_EQ(m.icon, MsgIcon::Exclamation);
    EXPECT_EQ(m.buttons, MsgButtons::OK);
  }
}

// The desktop's opener may take its time (a viewer in the foreground): the relay goes on
// meanwhile, and the warning comes when the answer does.
TEST(HelpDocument, TheRelayGoesOnUntilTheDesktopAnswers) {
  World w;
  w.settings().NonFirstRun = true;
  w.settings().MeON = true;
  ASSERT_TRUE(w.start());
  ASSERT_EQ(w.state(), RelayState::On);
  w.shell.deferred = true;
  w.shell.answers["Zelkora.txt"] = Shell::NoAssociation;
  w.program.panelCommands.cmdHelp_Click();
  EXPECT_TRUE(w.op.messages.empty());

  const std::vector<uint8_t> bytes = World::pattern(2000, 7, true);
  w.modem.send(bytes);
  ASSERT_TRUE(w.runUntil([&] { return w.terminal.receivedBytes.size() == bytes.size(); }, 60000));
  EXPECT_EQ(w.terminal.receivedBytes, bytes);

  w.shell.deliver();
  ASSERT_EQ(w.op.messages.size(), 1u);
  EXPECT_EQ(w.op.messages[0].text, kNoProgram);
  EXPECT_EQ(w.state(), RelayState::On);
}

}  // namespace
}  // namespace zelkora::sim
