// The drain with a block pending: port 1 at 115200 bit/s takes a modem's data faster than
// port 2 at 9600 bit/s with RTS/CTS can pass it on, so a block waits in port 1's input
// buffer for port 2's send event. Off (or the close request) starts the drain at every
// phase of the drain tick's 25 ms (every quarter millisecond); whatever was pending then
// must still go out before the ports close, and nothing may be lost or reordered, on
// either kind of hardware. The race this guards against: the kernel's queue reads empty a
// little before the port's own look at it raises the send event that moves the block, and
// a drain tick that saw both outputs empty in between closed the ports on it.

#include <gtest/gtest.h>

#include <cstdio>

#include "sim/support/World.h"

namespace zelkora::sim {
namespace {

using Driver = World::Driver;

struct DrainCase {
  Driver driver;
  bool closing;  // the close request's drain, else the off button's
};

class DrainTable : public ::testing::TestWithParam<DrainCase> {};

TEST_P(DrainTable, BytesPendingWhenTheDrainBeganGoOutBeforeThePortsClose) {
  const DrainCase c = GetParam();
  int rows = 0;
  int pendingRows = 0;
  int lostRows = 0;
  for (int k = 0; k < 100; ++k) {
    const int64_t offsetUs = k * 250;
    SCOPED_TRACE("off pressed " + std::to_string(offsetUs) + " us after the block waited");
    World w(nullptr, nullptr, c.driver);
    w.settings().COM(1).Speed = 13;
    w.settings().COM(2).Speed = 6;
    ASSERT_EQ(w.settings().COM(1).HandShake, 1);
    ASSERT_EQ(w.settings().COM(2).HandShake, 1);
    w.settings().FlushingBUF = true;
    w.settings().AutoClose = true;
    w.settings().AutoCloseEnsure = false;
    ASSERT_TRUE(w.start());
    ASSERT_TRUE(w.on());
    const std::vector<uint8_t> data = World::pattern(30000, static_cast<uint32_t>(k));
    w.modem.send(data);
    ASSERT_TRUE(w.runUntil([&] { return w.run().Pending(1); }, 10000));
    w.loop.advanceUs(offsetUs);
    const bool pending = w.run().Pending(1);
    const double movedAtPress = w.run().Transferred(1);
    const int16_t waitingAtPress = w.com1.InBufferCount();
    if (c.closing) {
      ASSERT_FALSE(w.requestClose());
    } else {
      ASSERT_TRUE(w.click(World::Button::OFF));
    }
    ASSERT_EQ(w.state(), RelayState::Draining);
    ASSERT_TRUE(w.runUntil([&] { return w.state() == RelayState::Off; }, 120000));
    EXPECT_EQ(w.windowClosed(), c.closing);
    w.advance(2000);  // what the hardware still held has reached the terminal
    const double moved = w.run().Transferred(1);
    const std::vector<uint8_t> expected(data.begin(), data.begin() + static_cast<long>(moved));
    const bool pendingWent = !pending || moved >= movedAtPress + waitingAtPress;
    const bool intact = w.terminal.receivedBytes == expected;
    if (pending) ++pendingRows;
    if (!pendingWent || !intact) ++lostRows;
    EXPECT_TRUE(pendingWent) << "moved " << moved << ", at the press " << movedAtPress << " + "
                             << waitingAtPress << " waiting";
    EXPECT_TRUE(intact);
    EXPECT_TRUE(w.op.messages.empty());
    ++rows;
  }
  std::printf(
      "[ figure   ] %s, %s: %d offsets, %d with a block pending at the press, %d with "
      "bytes lost\n",
      World::NameOf(c.driver), c.closing ? "close request" : "off button", rows, pendingRows,
      lostRows);
  EXPECT_GE(pendingRows, 90);
}

INSTANTIATE_TEST_SUITE_P(
    Drivers, DrainTable,
    ::testing::Values(DrainCase{Driver::Uart16550, false}, DrainCase{Driver::Uart16550, true},
                      DrainCase{Driver::UsbSerial, false}, DrainCase{Driver::UsbSerial, true}),
    [](const auto& p) {
      return std::string(World::NameOf(p.param.driver)) + (p.param.closing ? "Closing" : "Off");
    });

}  // namespace
}  // namespace zelkora::sim
