// The four buffer gauges of the panel: the fill of each port's buffers on every tick of
// the gauge timer, a count beyond the gauge's maximum raising it until the next switching
// on, and the reset to empty gauges of the buffer sizes when the relay is switched on.

#include <gtest/gtest.h>

#include "support/OfflineProgram.h"

namespace zelkora::test {
namespace {

class BufferGauges : public ::testing::Test {
 protected:
  void SetUp() override {
    p.registry.setDword("SOFTWARE\\Devodovazar\\Zelkora", "NonFirstRun", 1);
    p.registry.setDword("SOFTWARE\\Devodovazar\\Zelkora", "UpdateRate", 10);  // 100 ms
    ASSERT_TRUE(p->startupShutdown.StartUp(""));
    p->relayControl.cmdON_Click();
    ASSERT_TRUE(p->run.RelayOn);
  }
  const Gauge& in(int port) { return p->panelModel.proInBuffer(port); }
  const Gauge& out(int port) { return p->panelModel.proOutBuffer(port); }
  void tick() { p.loop.advance(100); }

  OfflineProgram p;
};

TEST_F(BufferGauges, ValuesFollowTheCountsAndABiggerCountRaisesTheMaximum) {
  const float inMax = static_cast<float>(p.com1.inSize + 0.0001);
  const float outMax = static_cast<float>(p.com1.outSize + 0.0001);
  for (int port : {1, 2}) {
    EXPECT_FLOAT_EQ(in(port).min, 0.0001f);
    EXPECT_FLOAT_EQ(in(port).value, 0.0001f);
    EXPECT_FLOAT_EQ(in(port).max, inMax);
    EXPECT_FLOAT_EQ(out(port).value, 0.0001f);
    EXPECT_FLOAT_EQ(out(port).max, outMax);
  }

  p.com1.inCount = 300;
  p.com2.outCount = 120;
  tick();
  EXPECT_FLOAT_EQ(in(1).value, 300.0001f);
  EXPECT_FLOAT_EQ(out(2).value, 120.0001f);
  EXPECT_FLOAT_EQ(out(1).value, 0.0001f);
  EXPECT_FLOAT_EQ(in(1).max, inMax);

  // More than the buffer holds (what waits in the kernel counts too): the maximum rises
  // with it and stays raised when the count falls again.
  p.com2.outCount = static_cast<int16_t>(p.com2.outSize + 700);
  tick();
  const float raised = static_cast<float>(p.com2.outSize + 700) + 0.0001f;
  EXPECT_FLOAT_EQ(out(2).value, raised);
  EXPECT_FLOAT_EQ(out(2).max, raised);
  p.com2.outCount = 10;
  tick();
  EXPECT_FLOAT_EQ(out(2).value, 10.0001f);
  EXPECT_FLOAT_EQ(out(2).max, raised);

  // A tick while a port event is being handled paints nothing.
  p->run.InEvent = true;
  p.com1.inCount = 5;
  tick();
  EXPECT_FLOAT_EQ(in(1).value, 300.0001f);
  p->run.InEvent = false;

  // Off (the drain ends once the buffers are empty) and on again: the gauges start empty
  // at the buffer sizes.
  p.com1.inCount = p.com2.outCount = 0;
  p->relayControl.cmdOFF_Click();
  ASSERT_TRUE(p.loop.runUntil([&] { return !p->run.RelayOn; }, 10000));
  p->relayControl.cmdON_Click();
  EXPECT_FLOAT_EQ(out(2).max, outMax);
  EXPECT_FLOAT_EQ(out(2).value, 0.0001f);
  EXPECT_FLOAT_EQ(in(1).value, 0.0001f);
}

}  // namespace
}  // namespace zelkora::test
