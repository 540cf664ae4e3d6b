// The whole program with port 1 on a device server reached over the simulated network
// (RFC 2217): the modem's carrier and ring arrive as notifications and reach port 2
// through the adapter as they do from a local modem; a lost connection is the fault of a
// vanished device.

#include <gtest/gtest.h>

#include "sim/support/World.h"

namespace zelkora::sim {
namespace {

struct ServedWorld {
  explicit ServedWorld(bool autoStart = false) {
    w.wireAdapter(adapter);
    w.settings().HWUse = true;
    w.settings().HWPortSel = 1;
    w.settings().HWMode = 0;
    w.settings().AutoStart = autoStart;
    w.settings().AutoStartTime = 1;
    EXPECT_TRUE(w.start());
    EXPECT_TRUE(w.on());
    EXPECT_TRUE(w.op.messages.empty());
  }
  SimAdapter adapter{0x378};
  World w{&adapter, nullptr, World::Driver::ServedPort1};
};

TEST(ServedPortSim, CarrierAndRingFromTheServerReachPort2ThroughTheAdapter) {
  ServedWorld s;
  World& w = s.w;
  ASSERT_TRUE(w.served1->server.comPortActive());
  w.expectRelaying();
  EXPECT_FALSE(w.com2.CDHolding());

  w.modem.setCarrier(true);
  ASSERT_TRUE(w.runUntil([&] { return w.com2.CDHolding(); }, 1000));
  EXPECT_TRUE(w.com1.CDHolding());
  EXPECT_TRUE(w.terminal.end().input(Signal::CD));

  // RI towards port 2 rises at the first ring tick after the report and falls three
  // ticks later, as for a local modem.
  ASSERT_GE(w.ringAndWait(1000), 0);
  EXPECT_EQ(w.ringEdgesAtPort2(6000), (std::vector<int64_t>{250, 1000}));

  w.modem.setCarrier(false);
  ASSERT_TRUE(w.runUntil([&] { return !w.com2.CDHolding(); }, 1000));
  EXPECT_FALSE(w.terminal.end().input(Signal::CD));
  w.expectRelaying();
}

TEST(ServedPortSim, ALostConnectionIsAVanishedDeviceAndTheCountdownBringsTheRelayBack) {
  {
    ServedWorld s(false);
    s.w.served1->server.hangUp();
    s.w.advance(100);  // the connection's end reaches the program after one latency
    ASSERT_EQ(s.w.op.messages.size(), 1u);
    EXPECT_EQ(s.w.op.messages[0].text, "Ошибка при обмене DCB-блоками !");
    EXPECT_EQ(s.w.state(), RelayState::Off);
    EXPECT_FALSE(s.w.com1.PortOpen());
  }
  {
    ServedWorld s(true);
    const int64_t faultAt = s.w.loop.nowMs();
    s.w.served1->server.hangUp();
    ASSERT_TRUE(s.w.runUntil([&] { return !s.w.op.dialogs.empty(); }, 1000));
    // The countdown's one step, plus the latency of the fault and of the new connection.
    ASSERT_TRUE(s.w.runUntil([&] { return s.w.state() == RelayState::On; }, 10000));
    EXPECT_GE(s.w.loop.nowMs() - faultAt, 5000);
    EXPECT_LE(s.w.loop.nowMs() - faultAt, 5100);
    EXPECT_EQ(s.w.op.dialogs, std::vector<ModalDialog::Kind>{ModalDialog::Kind::AutoStart});
    EXPECT_TRUE(s.w.op.messages.empty());
    EXPECT_EQ(s.w.served1->network.connections(), 2u);
    s.w.expectRelaying();
  }
}

}  // namespace
}  // namespace zelkora::sim
