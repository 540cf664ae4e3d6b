// A modem that port 1 has held off is let go again when the relay opens the port anew.
// With RTS/CTS the open raises RTS. With XON/XOFF the kernel sent the modem an XOFF when
// its input ran full and forgets it at the close: unless the port sends an XON at its next
// open, the modem holds the rest of its data for ever, though the relay is on again.
// The port closes while full: after a fault with the automatic restart, or at an off
// pressed twice (the drain given up) and an on. What the buffers held at the close is
// given up with them; everything the modem still held arrives, in order.

#include <gtest/gtest.h>

#include <algorithm>

#include "sim/support/World.h"

namespace zelkora::sim {
namespace {

enum class Reopen { AfterAFault, OffAndOn };

struct Case {
  Reopen reopen;
  int handShake;  // of port 1: 0 XON/XOFF, 1 RTS/CTS
  World::Driver driver;
};

std::string NameOf(const ::testing::TestParamInfo<Case>& info) {
  const Case& c = info.param;
  return std::string(c.reopen == Reopen::AfterAFault ? "AfterAFault" : "OffAndOn") +
         (c.handShake == 0 ? "XonXoff" : "RtsCts") + World::NameOf(c.driver);
}

class FlowAcrossReopen : public ::testing::TestWithParam<Case> {};

TEST_P(FlowAcrossReopen, AModemHeldOffWhenThePortClosedSendsAgainAfterItOpens) {
  const Case c = GetParam();
  World w(nullptr, nullptr, c.driver);
  w.settings().AutoStart = true;
  w.settings().AutoStartTime = 1;
  w.settings().COM(1).HandShake = static_cast<uint8_t>(c.handShake);
  ASSERT_TRUE(w.start());
  ASSERT_TRUE(w.on());
  // The terminal holds port 2 off: port 2's output, port 1's input and then the kernel's
  // buffer below it fill up, and the kernel holds the modem off.
  w.terminal.setReady(false);
  const std::vector<uint8_t> data = World::pattern(20000, 5, true);
  w.modem.send(data);
  w.advance(15000);
  const size_t held = w.modem.waiting();
  ASSERT_GT(held, 5000u);
  ASSERT_EQ(w.terminal.receivedBytes.size(), 0u);
  if (c.handShake == 0) {
    ASSERT_TRUE(w.modemLine.end(1).xoffReceived());
  } else {
    ASSERT_FALSE(w.modemLine.end(1).input(Signal::RTS));
  }
  switch (c.reopen) {
    case Reopen::AfterAFault:
      w.fault(1, comm::comEventFrame);
      ASSERT_TRUE(w.runUntil([&] { return w.uart(1).opens() == 2; }, 60000));
      break;
    case Reopen::OffAndOn:
      ASSERT_TRUE(w.click(World::Button::OFF));
      ASSERT_EQ(w.state(), RelayState::Draining);
      ASSERT_TRUE(w.click(World::Button::OFF));
      ASSERT_EQ(w.state(), RelayState::Off);
      w.advance(1000);
      ASSERT_TRUE(w.click(World::Button::ON));
      break;
  }
  ASSERT_EQ(w.state(), RelayState::On);
  w.terminal.setReady(true);
  ASSERT_TRUE(w.runUntil([&] { return w.modem.waiting() == 0; }, 60000));
  w.advance(1000);
  // A USB adapter's chip on port 2 sends on by itself what it held at the close.
  const std::vector<uint8_t>& got = w.terminal.receivedBytes;
  const size_t sentOnByTheChip = got.size() > held ? got.size() - held : 0;
  ASSERT_EQ(got.size(), sentOnByTheChip + held);
  EXPECT_TRUE(std::equal(got.begin() + static_cast<long>(sentOnByTheChip), got.end(),
                         data.end() - static_cast<long>(held)));
  EXPECT_EQ(w.uart(1).icount().bufOverrun, 0);
}

std::vector<Case> AllCases() {
  std::vector<Case> cases;
  for (const World::Driver driver : {World::Driver::Uart16550, World::Driver::UsbSerial}) {
    for (const int handShake : {0, 1}) {
      for (const Reopen reopen : {Reopen::AfterAFault, Reopen::OffAndOn}) {
        cases.push_back({reopen, handShake, driver});
      }
    }
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Relay, FlowAcrossReopen, ::testing::ValuesIn(AllCases()), NameOf);

}  // namespace
}  // namespace zelkora::sim
