// The simulated line on its own: characters take their bit times on the wire, a speed
// mismatch garbles them, and the cables cross or pass the modem lines.

#include <gtest/gtest.h>

#include "sim/support/PortBench.h"
#include "sim/support/SimModem.h"

namespace zelkora::sim {
namespace {

TEST(SimLine, CharactersTakeTheirBitTimesOnTheWire) {
  PortBench b;
  ASSERT_TRUE(b.port.setPortOpen(true));
  b.port.Output(World::pattern(10, 1));
  const double charUs = 10 * 1e6 / 9600;  // start, 8 data, 1 stop
  b.loop.advanceUs(static_cast<int64_t>(9.5 * charUs));
  EXPECT_EQ(b.cable.end(0).charsSent(), 10);
  EXPECT_TRUE(b.cable.end(0).transmitting());
  b.loop.advance(20);
  EXPECT_EQ(b.terminal.receivedBytes, World::pattern(10, 1));
  EXPECT_DOUBLE_EQ(b.cable.end(0).busyUs(), 10 * charUs);
  EXPECT_NEAR(b.cable.end(0).lastEndUs() - b.cable.end(0).firstStartUs(), 10 * charUs, 1e-6);

  // 7 data bits and 2 stop bits: 10 bits again; 5 bits and 1.5 stop bits: 7.5 bits.
  EXPECT_DOUBLE_EQ((LineFormat{9600, 7, 2}.charUs()), charUs);
  EXPECT_DOUBLE_EQ((LineFormat{1200, 5, 1.5}.charUs()), 7.5 * 1e6 / 1200);
}

TEST(SimLine, NullModemCrossesTheLinesAndStraightPassesThem) {
  SimLoop loop;
  SimCable nullModem{loop, SimCable::Wiring::NullModem};
  SimCableEnd& a = nullModem.end(0);
  SimCableEnd& b = nullModem.end(1);
  a.setOutput(Signal::RTS, true);
  a.setOutput(Signal::DTR, true);
  EXPECT_TRUE(b.input(Signal::CTS));
  EXPECT_TRUE(b.input(Signal::DSR));
  EXPECT_TRUE(b.input(Signal::CD));
  EXPECT_FALSE(b.input(Signal::RTS));
  nullModem.setDtrDrivesCd(false);
  EXPECT_TRUE(b.input(Signal::DSR));
  EXPECT_FALSE(b.input(Signal::CD));

  SimCable straight{loop, SimCable::Wiring::Straight};
  SimModem modem{loop, straight.end(1)};
  modem.setCarrier(true);
  modem.setRing(true);
  for (Signal s : {Signal::CTS, Signal::DSR, Signal::CD, Signal::RI}) {
    EXPECT_TRUE(straight.end(0).input(s));
  }
  straight.end(0).setOutput(Signal::DTR, true);
  EXPECT_TRUE(modem.dtrFromPort());
  EXPECT_FALSE(modem.rtsFromPort());
}

TEST(SimLine, AReceivingFifoHandsOverAtItsTriggerOrAfterFourQuietCharacters) {
  PortBench b;
  ASSERT_TRUE(b.port.setPortOpen(true));
  const int64_t charUs = 1000000 * 10 / 9600;
  b.terminal.send(World::pattern(20, 2));
  b.loop.advanceUs(14 * charUs + 10);
  EXPECT_EQ(b.port.InBufferCount(), 14);
  b.loop.advanceUs(6 * charUs + 3 * charUs);
  EXPECT_EQ(b.port.InBufferCount(), 14);  // six more wait for the time-out
  b.loop.advanceUs(2 * charUs);
  EXPECT_EQ(b.port.InBufferCount(), 20);
}

}  // namespace
}  // namespace zelkora::sim
