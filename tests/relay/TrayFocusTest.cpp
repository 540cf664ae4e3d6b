// Where the input focus goes after the tray menu, and the tray's clicks while the panel is
// disabled: the focus goes back to a visible panel after the menu, also after a closing
// cancelled at its question, but not when the menu's "Закрыть" is ending the program.

#include <gtest/gtest.h>

#include "support/OfflineProgram.h"

namespace zelkora::test {
namespace {

const char* const kKey = "SOFTWARE\\Devodovazar\\Zelkora";

class TrayFocus : public ::testing::Test {
 protected:
  void start(int flushing) {
    for (auto [name, value] : {std::pair{"NonFirstRun", 1},
                               {"MeON", 1},
                               {"SaveCplON", 0},
                               {"CplON", 1},
                               {"AutoClose", 1},
                               {"AutoCloseEnsure", 1},
                               {"FlushingBUF", flushing},
                               {"LogoType", 0}}) {
      p.registry.setDword(kKey, name, value);
    }
    p.panel.onUnload = [this] {
      bool cancel = false;
      p->startupShutdown.Form_QueryUnload(cancel);
      closed = !cancel;
    };
    ASSERT_TRUE(p->startupShutdown.StartUp(""));
    ASSERT_TRUE(p->run.RelayOn);
    ASSERT_TRUE(p.panel.visible);
  }
  // "Закрыть" from the tray menu, answering the question with `answer`.
  void closeFromTheMenu(MsgAnswer answer) {
    p.op.messageScripts.push_back([answer](const Message& m) {
      EXPECT_EQ(m.text, "Zelkora® Включен !  Разъединить ?");
      return answer;
    });
    p.tray.chooseNext = TrayMenuItem::mnuTrayClose;
    p->trayMenu.Tray_MouseDown(2);
  }

  OfflineProgram p;
  bool closed = false;
};

TEST_F(TrayFocus, BackToThePanelAfterTheMenuAndAfterACancelledClose) {
  start(0);
  p->trayMenu.Tray_MouseDown(2);  // dismissed
  EXPECT_EQ(p.panel.focused, 1);
  closeFromTheMenu(MsgAnswer::Cancel);
  EXPECT_FALSE(closed);
  EXPECT_EQ(p->run.state(), RelayState::On) << "resumed";
  EXPECT_EQ(p.panel.focused, 2);
}

TEST_F(TrayFocus, NoFocusWhenTheMenuClosesTheProgram) {
  start(0);
  closeFromTheMenu(MsgAnswer::OK);
  EXPECT_TRUE(closed);
  EXPECT_EQ(p.panel.focused, 0);
}

TEST_F(TrayFocus, NoFocusWhenTheMenuStartsADrainBeforeTheEnd) {
  start(1);
  closeFromTheMenu(MsgAnswer::OK);
  EXPECT_FALSE(closed) << "the window waits for the drain";
  EXPECT_TRUE(p->run.Draining);
  EXPECT_TRUE(p->run.Closing);
  EXPECT_EQ(p.panel.focused, 0);
}

TEST_F(TrayFocus, ClicksWhileThePanelIsDisabledAreDropped) {
  start(0);
  p->relayControl.cmdOFF_Click();
  ASSERT_FALSE(p->run.RelayOn);
  p.panel.enabled = false;  // as while a relay command runs
  p->trayMenu.Tray_MouseDown(2);
  p->trayMenu.Tray_DblClick(1);
  EXPECT_TRUE(p.tray.shownMenus.empty());
  EXPECT_FALSE(p->run.RelayOn);
  p.panel.enabled = true;
  p->trayMenu.Tray_DblClick(1);
  EXPECT_TRUE(p->run.RelayOn);
}

}  // namespace
}  // namespace zelkora::test
