/*
 * Drives the program's start-up and shutdown against an offline harness with an in-memory
 * registry, a scripted tray and panel, recorded message boxes and a virtual clock. Each test
 * stores values under one settings key, calls StartUp with an argument string and optionally a
 * trace path, then checks what the panel, tray, relay state and registry show. The fakes are
 * reached through p's members and the program's own parts through p->. Closing runs through the
 * panel's unload hook, which asks Form_QueryUnload and records whether it allowed the close.
 * Termination surfaces as a thrown ProcessExit carrying the exit status.
 */
#include <gtest/gtest.h>

#include "support/OfflineProgram.h"
#include "support/RecordingTrace.h"

namespace zelkora::test {
namespace {

const char* const kKey = "SOFTWARE\\Devodovazar\\Zelkora";

class StartUpTest : public ::testing::Test {
 protected:
  StartUpTest() {
    // Modal dialogs (the splash) run the virtual clock until they close.
    p.op.defaultDialog = [this](ModalDialog& dialog) {
      p.loop.runUntil([&] { return dialog.closed(); }, 600000);
    };
    p.panel.onUnload = [this] {
      bool cancel = false;
      // Form_QueryUnload may set cancel; closed records whether the unload went through, whether
      // it began at the panel or the tray.
      p->startupShutdown.Form_QueryUnload(cancel);
      closed = !cancel;
    };
  }
  // Arguments default to empty, an ordinary start without the auto-start switch.
  bool start(const std::string& arguments = "") { return p->startupShutdown.StartUp(arguments); }
  void store(const char* name, int32_t value) { p.registry.setDword(kKey, name, value); }
  std::vector<std::string> messageTexts() const {
    std::vector<std::string> texts;
    for (const Message& m : p.op.messages) texts.push_back(m.text);
    return texts;
  }

  OfflineProgram p;
  bool closed = false;
};

TEST_F(StartUpTest, SecondInstanceEndsWithoutTouchingAnything) {
  p.instance.otherRunning = true;
  EXPECT_FALSE(start("/a"));
  // Start-up still queries the running-instance check with this string before it stops.
  EXPECT_EQ(p.instance.asked, "Menu for Zelkora");
  // Returning false happens before any registry access: nothing is written and the key is not even
  // created.
  EXPECT_TRUE(p.registry.writes().empty());
  EXPECT_FALSE(p.registry.hasKey(kKey));
  EXPECT_TRUE(p.op.messages.empty());
  EXPECT_TRUE(p.op.dialogs.empty());
  EXPECT_FALSE(p.tray.inTray());
  EXPECT_FALSE(p.panel.visible);
}

TEST_F(StartUpTest, FirstStartGreetsAndPaintsTheOffState) {
  ASSERT_TRUE(start());
  // With nothing stored, the splash appears exactly once on a first start.
  EXPECT_EQ(p.op.dialogs, std::vector<ModalDialog::Kind>{ModalDialog::Kind::Splash});
  ASSERT_EQ(p.op.messages.size(), 1u);
  EXPECT_EQ(p.op.messages[0].title, "Первый запуск Zelkora®");
  EXPECT_EQ(p.op.messages[0].icon, MsgIcon::Exclamation);
  // rfind with position 0 returns 0 only when the text begins with the greeting, so only the
  // opening is checked.
  EXPECT_EQ(p.op.messages[0].text.rfind("Вы в первый раз запускаете Zelkora® !  Мы рады", 0), 0u);
  EXPECT_TRUE(p.tray.inTray());
  EXPECT_TRUE(p.panel.visible) << "a fresh installation shows the panel";
  EXPECT_EQ(p->panelModel.caption, "Zelkora®  v1.000 Stable");
  // With nothing stored, the two ports show in the tip as COM2 and COM3.
  EXPECT_EQ(p.tray.tip, "Zelkora®  v1.000 Stable  ( COM2 vs COM3 )");
  EXPECT_EQ(p.tray.icon, 1);
  EXPECT_EQ(p->panelModel.lblParams(1).text, "9600,8N1,H/W");
  EXPECT_EQ(p->run.ConnectionSpeed, 9600);
  // Start-up sets the process priority class once, to High.
  EXPECT_EQ(p.process.classes, std::vector<PriorityClass>{PriorityClass::High});
  EXPECT_FALSE(p->run.RelayOn);
  EXPECT_TRUE(p->TrayReady);
}

TEST_F(StartUpTest, SplashByLogoTypeAndKindOfStart) {
  struct Case {
    int logoType;
    const char* arguments;
    bool splash;
  };
  // The rows fit one rule: LogoType 0 never shows the splash, 2 always does, and 1 shows it unless
  // the argument is the auto-start switch; "/a /x" is not that switch, so the splash still shows.
  for (const Case& c :
       {Case{0, "", false}, Case{0, "/a", false}, Case{1, "", true}, Case{1, "-A", false},
        Case{2, "", true}, Case{2, "a", true}, Case{1, "/a /x", true}}) {
    SCOPED_TRACE(testing::Message() << c.logoType << " '" << c.arguments << "'");
    OfflineProgram q;
    q.op.defaultDialog = [&q](ModalDialog& d) {
      q.loop.runUntil([&] { return d.closed(); }, 10000);
    };
    q.registry.setDword(kKey, "LogoType", c.logoType);
    q.registry.setDword(kKey, "NonFirstRun", 1);
    const int64_t before = q.loop.nowMs();
    ASSERT_TRUE(q->startupShutdown.StartUp(c.arguments));
    EXPECT_EQ(q.op.dialogs.size(), c.splash ? 1u : 0u);
    // The splash stays exactly its three seconds.
    EXPECT_EQ(q.loop.nowMs() - before, c.splash ? 3000 : 0);
    EXPECT_TRUE(q->TrayReady);
  }
}

TEST_F(StartUpTest, PanelAndRelayByKindOfStart) {
  struct Case {
    const char* arguments;
    int saveCplON, lastCplON, cplON, autoCplON, meON, autoMeON;
    bool panelShown, relayOn;
  };
  // The rows fit one rule: without a switch the panel shows LastCplON when SaveCplON is set, else
  // CplON, and the relay follows MeON; with "/a" or "A" they follow AutoCplON and AutoMeON.
  const Case cases[] = {
      {"", 1, 1, 0, 0, 0, 0, true, false},   {"", 1, 0, 1, 1, 0, 0, false, false},
      {"", 0, 1, 0, 1, 0, 1, false, false},  {"", 0, 0, 1, 0, 1, 0, true, true},
      {"/a", 1, 1, 1, 0, 1, 1, false, true}, {"A", 0, 0, 0, 1, 1, 0, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "'" << c.arguments << "' " << c.saveCplON << c.lastCplON
                                    << c.cplON << c.autoCplON << c.meON << c.autoMeON);
    OfflineProgram q;
    for (auto [name, value] : {std::pair{"SaveCplON", c.saveCplON},
                               {"LastCplON", c.lastCplON},
                               {"CplON", c.cplON},
                               {"AutoCplON", c.autoCplON},
                               {"MeON", c.meON},
                               {"AutoMeON", c.autoMeON},
                               {"LogoType", 0},
                               {"NonFirstRun", 1}}) {
      // LogoType 0 keeps the splash out and NonFirstRun 1 keeps the greeting out, so neither adds
      // dialogs or messages.
      q.registry.setDword(kKey, name, value);
    }
    ASSERT_TRUE(q->startupShutdown.StartUp(c.arguments));
    EXPECT_EQ(q.panel.visible, c.panelShown);
    EXPECT_EQ(q->run.RelayOn, c.relayOn);
    // AutoStartSwitch is set for each non-empty argument in these rows, "/a" and "A" alike.
    EXPECT_EQ(q->run.AutoStartSwitch, std::string(c.arguments) != "");
  }
}

TEST_F(StartUpTest, WithoutANotificationAreaThePanelStaysReachable) {
  // Without a notification area the panel is shown even though the stored CplON 0 would hide it.
  p.tray.hasArea = false;
  store("SaveCplON", 0);
  store("CplON", 0);
  store("NonFirstRun", 1);
  ASSERT_TRUE(start());
  EXPECT_TRUE(p.panel.visible);
  p->panelCommands.cmdHide_Click();
  EXPECT_TRUE(p.panel.visible) << "hiding would leave no way back";
  EXPECT_FALSE(p.panel.normal) << "minimised instead";
}

TEST_F(StartUpTest, NoDirectPortAccessMeansNoAdapterForThisRunOnly) {
  p.system.portAccess = false;
  store("HWUse", 1);
  store("NonFirstRun", 1);
  ASSERT_TRUE(start());
  EXPECT_TRUE(p->run.IsNT);
  // HWUse is cleared only in memory: the second label drops the adapter name, while the stored
  // value stays 1 through the close.
  EXPECT_FALSE(p->settings.HWUse);
  EXPECT_EQ(p->panelModel.lblParams(2).text.find("Korvane"), std::string::npos);
  p.panel.unload();
  ASSERT_TRUE(closed);
  EXPECT_EQ(p.registry.dword(kKey, "HWUse"), 1) << "the operator's choice is kept";

  // The next start has the access again (the user is in group lp now): the adapter is back.
  OfflineProgram q;
  // Copying p's registry carries the stored HWUse 1 into a start that has port access, as the
  // harness gives by default.
  q.registry = p.registry;
  ASSERT_TRUE(q->startupShutdown.StartUp(""));
  EXPECT_FALSE(q->run.IsNT);
  EXPECT_TRUE(q->settings.HWUse);
}

TEST_F(StartUpTest, StoredPositionIsCorrectedWhenOffTheScreen) {
  // The first pair, one unit past 1920*15 across and -51 down, is moved back to 0,0; the second
  // pair, -400 and -50, is used as stored.
  store("PosMainX", 1920 * 15 + 1);
  store("PosMainY", -51);
  store("NonFirstRun", 1);
  ASSERT_TRUE(start());
  EXPECT_EQ(p.panel.where.x, 0);
  EXPECT_EQ(p.panel.where.y, 0);
  OfflineProgram q;
  q.registry.setDword(kKey, "PosMainX", -400);
  q.registry.setDword(kKey, "PosMainY", -50);
  q.registry.setDword(kKey, "NonFirstRun", 1);
  ASSERT_TRUE(q->startupShutdown.StartUp(""));
  EXPECT_EQ(q.panel.where.x, -400);
  EXPECT_EQ(q.panel.where.y, -50);
}

TEST_F(StartUpTest, TraceGoesToTheCommandLinesFileElseTheSettingsOne) {
  struct Case {
    std::string stored;       // the settings' TraceFile
    std::string commandLine;  // --trace
    std::vector<std::string> opened;
  };
  const Case cases[] = {
      {"", "", {}},
      {"/var/tmp/stored.trace", "", {"/var/tmp/stored.trace"}},
      {"", "/tmp/given.trace", {"/tmp/given.trace"}},
      {"/var/tmp/stored.trace", "/tmp/given.trace", {"/tmp/given.trace"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored + " | " + c.commandLine);
    OfflineProgram q;
    // For an empty stored path nothing is written, so the registry has no TraceFile value at all.
    if (!c.stored.empty()) q.registry.setString(kKey, "TraceFile", c.stored);
    std::vector<std::string> opened;
    // The hook records each path it is asked to open and returns a recording trace, so the test
    // sees which file won and that at most one was opened.
    q->platform.openTrace = [&opened](const std::string& path) {
      opened.push_back(path);
      return std::make_unique<RecordingTrace>();
    };
    ASSERT_TRUE(q->startupShutdown.StartUp("", c.commandLine));
    EXPECT_EQ(opened, c.opened);
    // The trace is active exactly when a file was opened.
    EXPECT_EQ(q->trace.active(), !c.opened.empty());
  }
}

TEST_F(StartUpTest, CloseWithTheRelayOffSavesAndCloses) {
  // NonFirstRun 0 makes this a first start, so the close must store 1.
  store("NonFirstRun", 0);
  ASSERT_TRUE(start());
  p.panel.where = {3000, 4500};
  // With the relay off the close asks nothing; the position and the visible panel are saved as
  // PosMainX, PosMainY and LastCplON.
  p.panel.unload();
  EXPECT_TRUE(closed);
  EXPECT_TRUE(p->run.Closing);
  EXPECT_FALSE(p.tray.inTray());
  EXPECT_EQ(p.registry.dword(kKey, "NonFirstRun"), 1);
  EXPECT_EQ(p.registry.dword(kKey, "PosMainX"), 3000);
  EXPECT_EQ(p.registry.dword(kKey, "PosMainY"), 4500);
  EXPECT_EQ(p.registry.dword(kKey, "LastCplON"), 1);
}

// The tray is live while the first-run greeting is up; "Закрыть" there ends the program
// before its event loop has started: start-up stops and says so, the relay stays off.
TEST_F(StartUpTest, ClosedDuringTheFirstRunGreetingStartUpEndsThere) {
  // MeON 1 would switch the relay on if start-up went on past the greeting.
  store("MeON", 1);
  // The script answers the greeting; inside it, MouseDown with button 2 opens the tray menu, where
  // chooseNext picks Close.
  p.op.messageScripts.push_back([this](const Message& m) {
    EXPECT_EQ(m.title, "Первый запуск Zelkora®");
    p->trayMenu.Tray_MouseDown(2);
    return MsgAnswer::OK;
  });
  p.tray.chooseNext = TrayMenuItem::mnuTrayClose;
  EXPECT_FALSE(start()) << "no event loop after a completed close";
  EXPECT_TRUE(closed);
  EXPECT_TRUE(p->startupShutdown.shutDownDone());
  EXPECT_FALSE(p->run.RelayOn) << "the relay is not switched on after the close";
  EXPECT_FALSE(p.com1.isOpen);
  EXPECT_FALSE(p.tray.inTray());
  EXPECT_EQ(p.registry.dword(kKey, "NonFirstRun"), 1) << "saved in order";
  // Only the greeting was shown, since closing with the relay still off asks no question.
  EXPECT_EQ(p.op.messages.size(), 1u);
}

TEST_F(StartUpTest, TerminationSwitchesTheRelayOffAndSaves) {
  store("NonFirstRun", 1);
  store("MeON", 1);
  // Confirmation and draining are both stored as on, yet termination asks nothing and does not
  // drain.
  store("AutoCloseEnsure", 1);
  store("FlushingBUF", 1);
  ASSERT_TRUE(start());
  ASSERT_TRUE(p->run.RelayOn);
  // Terminate ends by throwing ProcessExit, which carries the exit status.
  try {
    p->startupShutdown.Terminate();
    FAIL() << "the program went on";
  } catch (const ProcessExit& exit) {
    EXPECT_EQ(exit.status, 0);
  }
  EXPECT_FALSE(p->run.RelayOn) << "off at once, no drain";
  EXPECT_FALSE(p.com1.isOpen);
  EXPECT_FALSE(p.com2.isOpen);
  EXPECT_TRUE(p.op.messages.empty()) << "no question";
  EXPECT_EQ(p.registry.dword(kKey, "NonFirstRun"), 1);
  EXPECT_FALSE(p.tray.inTray());
}

TEST_F(StartUpTest, TerminationShowsNoBoxWhateverTheSaveMeetsAndWritesOutTheTrace) {
  // A trace that tells when it is written out and closed.
  struct ClosingTrace : RecordingTrace {
    explicit ClosingTrace(bool& closed) : closed_(closed) {}
    ~ClosingTrace() override { closed_ = true; }
    bool& closed_;
  };
  struct Case {
    const char* what;
    MemoryRegistry::Call call;
    const char* match;
    int status;
  };
  // Failing to open the settings key or to store ends with status 1; failing to write the autorun
  // value still ends with 0.
  const Case cases[] = {
      {"the settings key cannot be opened", MemoryRegistry::Call::Open, kKey, 1},
      {"nothing can be stored", MemoryRegistry::Call::Store, "", 1},
      {"the autorun value cannot be written", MemoryRegistry::Call::Set, "Zelkora", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OfflineProgram q;
    q.registry.setDword(kKey, "NonFirstRun", 1);
    q.registry.setDword(kKey, "LogoType", 0);
    ASSERT_TRUE(q->startupShutdown.StartUp(""));
    bool traceClosed = false;
    q->trace.open(std::make_unique<ClosingTrace>(traceClosed));
    // From here on, the chosen kind of registry call fails for targets matching c.match.
    q.registry.failAlways(c.call, c.match);
    try {
      q->startupShutdown.Terminate();
      FAIL() << "the program went on";
    } catch (const ProcessExit& exit) {
      EXPECT_EQ(exit.status, c.status);
    }
    EXPECT_TRUE(q.op.messages.empty());
    // Each failure is reported once on the process's error output instead of in a message box.
    EXPECT_EQ(q.process.errors.size(), 1u) << "the failure is told on the error output";
    EXPECT_TRUE(traceClosed) << "the process ends without unwinding";
  }
}

TEST_F(StartUpTest, TerminationAfterARegistryFailureEndsAsAFailure) {
  // Create fails on every call, so start-up stops at the registry error message, and this script
  // terminates from inside it.
  p.registry.failAlways(MemoryRegistry::Call::Create);
  // While the operator reads "Нет доступа к Реестру!", a termination arrives.
  p.op.messageScripts.push_back([this](const Message&) -> MsgAnswer {
    p->startupShutdown.Terminate();
    return MsgAnswer::OK;
  });
  try {
    start();
    FAIL() << "the program went on";
  } catch (const ProcessExit& exit) {
    // A termination after a registry failure exits with 1, and nothing was written before it.
    EXPECT_EQ(exit.status, 1);
  }
  EXPECT_TRUE(p.registry.writes().empty());
}

}  // namespace
}  // namespace zelkora::test
