// The four looks of the relay state on the real control panel, driven by its buttons, with
// the tray icon, its tooltip and the counters as rendered.

#include <gtest/gtest.h>

#include <QLabel>
#include <QProgressBar>
#include <functional>

#include "UiWorld.h"
#include "WidgetProbe.h"
#include "support/BytePattern.h"
#include "ui/UiLook.h"
#include "ui/frmMain.h"

namespace zelkora::test {
namespace {

struct Look {
  const char* state;
  const char* caption;
  const char* lblON;
  int pointSize;
  QColor colour;
  int icon;
  std::vector<const char*> enabled;
  const char* trayTip;
};

const char* const kButtons[] = {"cmdON",    "cmdPause", "cmdOFF", "cmdConfig",
                                "cmdAbout", "cmdHelp",  "cmdHide"};

void expectLook(UiWorld& world, const Look& look) {
  SCOPED_TRACE(look.state);
  frmMain& w = world.painted();
  EXPECT_EQ(w.windowTitle().toStdString(), look.caption);
  auto* lblON = w.findChild<QLabel*>("lblON");
  EXPECT_EQ(lblON->text().toStdString(), look.lblON);
  EXPECT_EQ(lblON->font().pointSize(), look.pointSize);
  EXPECT_TRUE(lblON->font().bold());
  EXPECT_EQ(lblON->font().family(), UiLook::family());
  EXPECT_TRUE(showsColour(*lblON, look.colour)) << look.colour.name().toStdString();
  for (const char* name : kButtons) {
    const bool expected =
        std::string(name) == "cmdHide" ||
        std::find_if(look.enabled.begin(), look.enabled.end(),
                     [&](const char* e) { return std::string(e) == name; }) != look.enabled.end();
    EXPECT_EQ(world.button(name).isEnabled(), expected) << name;
  }
  EXPECT_TRUE(sameIcon(w.windowIcon(), UiLook::stateIcon(look.icon)));
  EXPECT_EQ(world.trayIcon().shownIcon(), look.icon);
  EXPECT_EQ(world.trayIcon().toolTip().toStdString(), look.trayTip);
}

TEST(PanelStates, FourLooksOfTheRelayStateFollowTheButtons) {
  UiWorld world;
  world.settings().SaveCplON = false;
  world.settings().CplON = true;
  ASSERT_TRUE(world.start());
  ASSERT_TRUE(world.panelWindow().isVisible());

  const QColor blue(0, 0, 255), purple(192, 0, 192), green(0, 128, 0), darkBlue(0, 0, 192);
  expectLook(world, {"off, first paint",
                     "Zelkora®  v1.000 Stable",
                     "Zelkora",
                     26,
                     blue,
                     1,
                     {"cmdON", "cmdConfig", "cmdAbout", "cmdHelp"},
                     "Zelkora®  v1.000 Stable  ( COM2 vs COM3 )"});
  ASSERT_TRUE(world.press("cmdON"));
  expectLook(world, {"running",
                     "Zelkora® - В К Л",
                     "9600",
                     35,
                     purple,
                     2,
                     {"cmdOFF", "cmdPause", "cmdAbout", "cmdHelp"},
                     "Zelkora® - В К Л  ( COM2 vs COM3  at 9600 )"});
  ASSERT_TRUE(world.press("cmdPause"));
  expectLook(world, {"paused",
                     "Zelkora® - В К Л  [Пауза]",
                     "Пауза",
                     34,
                     green,
                     3,
                     {"cmdOFF", "cmdPause", "cmdAbout", "cmdHelp"},
                     "Zelkora® - В К Л  [Пауза]  ( COM2 vs COM3  at Пауза )"});
  ASSERT_TRUE(world.press("cmdPause"));
  ASSERT_TRUE(world.press("cmdOFF"));  // FlushingBUF: a drain first
  expectLook(world, {"draining",
                     "Zelkora® - В К Л  [Слив]",
                     "Слив...",
                     36,
                     darkBlue,
                     4,
                     {"cmdOFF"},
                     "Zelkora® - В К Л  [Слив]  ( COM2 vs COM3  at Слив... )"});
  world.advance(100);  // both output buffers are empty: the drain ends
  expectLook(world, {"off, later",
                     "Zelkora® - ВЫКЛ",
                     "Zelkora",
                     26,
                     blue,
                     1,
                     {"cmdON", "cmdConfig", "cmdAbout", "cmdHelp"},
                     "Zelkora® - ВЫКЛ  ( COM2 vs COM3 )"});
}

TEST(PanelStates, AdapterInUseNamesItInTheCaptionAndTheParameters) {
  sim::SimAdapter adapter(0x378);
  UiWorld world(&adapter);
  world.wireAdapter(adapter);
  world.settings().HWUse = true;
  world.settings().HWPortSel = 1;
  ASSERT_TRUE(world.start());
  ASSERT_TRUE(world.on());
  frmMain& w = world.painted();
  EXPECT_EQ(w.windowTitle().toStdString(), "Zelkora®+Korvane™ - В К Л");
  auto* params2 = w.findChild<QLabel*>("lblParams2");
  EXPECT_EQ(params2->text().toStdString(), "Korvane™");
  EXPECT_TRUE(showsColour(*params2, QColor(0, 0, 255), 48));
  EXPECT_FALSE(showsColour(*w.findChild<QLabel*>("lblParams1"), QColor(0, 0, 255), 48));
  EXPECT_EQ(w.findChild<QLabel*>("lblParams1")->text().toStdString(), "9600,8N1,H/W");
}

TEST(PanelStates, CountersShowMegabytesWithThreeDecimals) {
  const std::pair<double, const char*> cases[] = {{0, "0.000 Мб"},
                                                  {1048576, "1.000 Мб"},
                                                  {1572864, "1.500 Мб"},
                                                  {1048576.0 * 12345.6789, "12345.679 Мб"}};
  UiWorld world;
  ASSERT_TRUE(world.start());
  for (const auto& [bytes, shown] : cases) {
    world.run().Transferred(1) = bytes;
    world.run().Transferred(2) = bytes / 2;
    world.program.statusDisplay.RefreshCounters(false);
    frmMain& w = world.painted();
    EXPECT_EQ(w.findChild<QLabel*>("lblThrough1")->text().toStdString(), shown);
  }
  // The gauge tick leaves the counters alone.
  world.run().Transferred(1) = 0;
  world.program.statusDisplay.RefreshCounters(true);
  EXPECT_EQ(world.painted().findChild<QLabel*>("lblThrough1")->text().toStdString(),
            "12345.679 Мб");
}

// The window paints only what changed since its last paint: each field, changed alone and
// changed back, reaches its widget both times.
TEST(PanelStates, EachFieldChangedAloneAndBackReachesItsWidget) {
  frmMain w;
  w.show();
  PanelModel m;
  m.lblParams(1) = {"9600,8N1,H/W", {0, 0, 0}, 9};
  m.proOutBuffer(2) = {0.0001f, 100.0f, 0.0001f, true};
  w.render(m);
  w.flush();
  auto label = [&w](const char* name) { return w.findChild<QLabel*>(name); };
  auto text = [&](const char* name) { return label(name)->text().toStdString(); };
  auto gauge = [&w](const char* name) { return w.findChild<QProgressBar*>(name); };
  struct Case {
    const char* field;
    std::function<void(PanelModel&, bool changed)> set;
    std::function<bool(bool changed)> shown;
  };
  const Case cases[] = {
      {"caption", [](PanelModel& p, bool c) { p.caption = c ? "Другой" : "Zelkora®"; },
       [&](bool c) { return w.windowTitle().toStdString() == (c ? "Другой" : "Zelkora®"); }},
      {"lblON text", [](PanelModel& p, bool c) { p.lblON.text = c ? "9600" : "Zelkora"; },
       [&](bool c) { return text("lblON") == (c ? "9600" : "Zelkora"); }},
      {"lblON colour",
       [](PanelModel& p, bool c) {
         p.lblON.colour = c ? Rgb{0, 128, 0} : Rgb{0, 0, 255};
       },
       [&](bool c) {
         return showsColour(*label("lblON"), c ? QColor(0, 128, 0) : QColor(0, 0, 255));
       }},
      {"cmdOFF", [](PanelModel& p, bool c) { p.cmdOFF = c; },
       [&](bool c) { return w.button("cmdOFF")->isEnabled() == c; }},
      {"lblCOM 2", [](PanelModel& p, bool c) { p.lblCOM(2) = c ? "COM9" : "COM3"; },
       [&](bool c) { return text("lblCOM2") == (c ? "COM9" : "COM3"); }},
      {"lblParams 1 colour",
       [](PanelModel& p, bool c) {
         p.lblParams(1).colour = c ? Rgb{0, 0, 255} : Rgb{0, 0, 0};
       },
       [&](bool c) { return showsColour(*label("lblParams1"), QColor(0, 0, 255), 48) == c; }},
      {"lblThrough 2", [](PanelModel& p, bool c) { p.lblThrough(2) = c ? "1.500 Мб" : "0.000 Мб"; },
       [&](bool c) { return text("lblThrough2") == (c ? "1.500 Мб" : "0.000 Мб"); }},
      {"CD lamp of port 2", [](PanelModel& p, bool c) { p.lamps(2)[LampCD] = c; },
       [&](bool c) { return label("sta2CD")->isEnabled() == c; }},
      {"out gauge of port 2",
       [](PanelModel& p, bool c) { p.proOutBuffer(2).value = c ? 50 : 0.0001f; },
       [&](bool c) { return gauge("proOutBuffer2")->value() == (c ? 5000 : 0); }},
      {"out gauge of port 2 disabled",
       [](PanelModel& p, bool c) { p.proOutBuffer(2).enabled = !c; },
       [&](bool c) { return gauge("proOutBuffer2")->isEnabled() == !c; }},
      {"pipe 2 to 1", [](PanelModel& p, bool c) { p.pipe2TO1 = !c; },
       [&](bool c) { return label("lblThrough2")->isEnabled() == !c; }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.field);
    ASSERT_TRUE(k.shown(false));
    for (bool changed : {true, false}) {
      k.set(m, changed);
      w.render(m);
      w.flush();
      EXPECT_TRUE(k.shown(changed)) << (changed ? "changed" : "changed back");
    }
  }
}

TEST(PanelStates, RelayedBytesReachTheCounterAndTheLampsLightWithTheLines) {
  UiWorld world;
  ASSERT_TRUE(world.start());
  ASSERT_TRUE(world.on());
  world.modem.send(bytePattern(4096, 7));
  world.advance(10000);
  frmMain& w = world.painted();
  EXPECT_EQ(w.findChild<QLabel*>("lblThrough1")->text().toStdString(), "0.004 Мб");
  // Port 1 faces a powered modem (CTS, DSR) and raises DTR and RTS itself.
  for (const char* lit : {"sta1CTS", "sta1DSR", "sta1DTR", "sta1RTS"}) {
    EXPECT_TRUE(w.findChild<QLabel*>(lit)->isEnabled()) << lit;
  }
  EXPECT_FALSE(w.findChild<QLabel*>("sta1CD")->isEnabled());
  world.modem.setCarrier(true);
  world.advance(10);
  EXPECT_TRUE(world.painted().findChild<QLabel*>("sta1CD")->isEnabled());
  world.press("cmdPause");
  world.press("cmdOFF");
  world.advance(1000);
  for (const char* lamp : {"sta1CD", "sta1CTS", "sta2DTR"}) {
    EXPECT_FALSE(world.painted().findChild<QLabel*>(lamp)->isEnabled()) << lamp;
  }
}

TEST(PanelStates, DirectionMarksAndGaugesFollowTheTransferMode) {
  struct Case {
    uint8_t duplex;
    bool oneToTwo, twoToOne;
  };
  for (const Case& c : {Case{0, true, true}, Case{1, true, false}, Case{2, false, true}}) {
    SCOPED_TRACE(c.duplex);
    UiWorld world;
    world.settings().Duplex = c.duplex;
    world.settings().SmoothBuf = c.duplex != 1;
    ASSERT_TRUE(world.start());
    frmMain& w = world.painted();
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(w.findChild<QLabel*>(QString("lbl1TO2Pipe%1").arg(i))->isEnabled(), c.oneToTwo);
      EXPECT_EQ(w.findChild<QLabel*>(QString("lbl2TO1Pipe%1").arg(i))->isEnabled(), c.twoToOne);
    }
    EXPECT_EQ(w.findChild<QProgressBar*>("proInBuffer1")->isEnabled(), c.oneToTwo);
    EXPECT_EQ(w.findChild<QProgressBar*>("proOutBuffer2")->isEnabled(), c.oneToTwo);
    EXPECT_EQ(w.findChild<QProgressBar*>("proInBuffer2")->isEnabled(), c.twoToOne);
    EXPECT_EQ(w.findChild<QProgressBar*>("proOutBuffer1")->isEnabled(), c.twoToOne);
    EXPECT_EQ(w.findChild<QProgressBar*>("proInBuffer1")->styleSheet(),
              UiLook::gaugeCss(c.duplex != 1));
  }
}

}  // namespace
}  // namespace zelkora::test
