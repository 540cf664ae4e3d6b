// What the relay hands the traffic trace, in the simulated world: every relayed byte once
// and in order, and between the blocks the relay's and the lines' events in the order
// they happened, with what an off throws away.

#include <gtest/gtest.h>

#include "sim/support/World.h"
#include "support/RecordingTrace.h"

namespace zelkora::sim {
namespace {

using Strings = std::vector<std::string>;

class TraceSim : public ::testing::Test {
 protected:
  void SetUp() override {
    w.settings().FlushingBUF = false;
    ASSERT_TRUE(w.start());
    auto recording = std::make_unique<test::RecordingTrace>();
    trace = recording.get();
    w.program.trace.open(std::move(recording));
    ASSERT_TRUE(w.on());
  }
  World w;
  test::RecordingTrace* trace = nullptr;
};

TEST_F(TraceSim, BlocksLinesPauseAndWhatAnOffThrowsAway) {
  w.modem.setCarrier(true);
  w.advance(10);
  const auto there = World::pattern(3000, 1);
  const auto back = World::pattern(700, 2);
  w.modem.send(there);
  w.terminal.send(back);
  w.advance(5000);
  w.modem.ring(50);  // a 16550 tells of a ring when it ends
  w.advance(100);
  ASSERT_TRUE(w.click(World::Button::Pause));
  // Relayed into port 2's output, which the break holds: thrown away at the off.
  w.modem.send(World::pattern(50, 3));
  w.advance(500);
  ASSERT_TRUE(w.click(World::Button::OFF));

  EXPECT_EQ(w.terminal.receivedBytes, there);
  EXPECT_EQ(w.modem.receivedBytes, back);
  std::vector<uint8_t> relayed = there;
  const auto held = World::pattern(50, 3);
  relayed.insert(relayed.end(), held.begin(), held.end());
  EXPECT_EQ(trace->bytes[0], relayed);
  EXPECT_EQ(trace->bytes[1], back);
  EXPECT_EQ(trace->events,
            (Strings{"on COM2 COM3", "1 CD on", "1 RI", "pause", "unsent 2 50", "off"}));
  EXPECT_DOUBLE_EQ(w.run().Transferred(1), static_cast<double>(relayed.size()));
}

TEST_F(TraceSim, BytesADrainDoesNotTakeAreDiscarded) {
  w.settings().FlushingBUF = true;
  w.terminal.setReady(false);  // port 2's output stays queued: the drain lasts
  w.modem.send(World::pattern(100, 4));
  w.advance(200);
  ASSERT_TRUE(w.click(World::Button::OFF));
  ASSERT_EQ(w.state(), RelayState::Draining);
  w.terminal.send(World::pattern(30, 5));  // not taken while draining
  w.advance(200);
  // What the UART's FIFO holds is no longer the port's: it goes out after the close.
  const std::string unsent = "unsent 2 " + std::to_string(100 - w.uart(2).heldByHardware());
  ASSERT_TRUE(w.click(World::Button::OFF));  // the drain abandoned
  EXPECT_EQ(trace->events,
            (Strings{"on COM2 COM3", "2 CTS off", "drain", unsent, "discarded 2 30", "off"}));
  EXPECT_EQ(trace->thrownAway[1], World::pattern(30, 5));
}

TEST_F(TraceSim, FaultWithItsCodeAndTextBeforeTheOff) {
  // The break is counted; port 2 tells of it with the next character it reads.
  ASSERT_TRUE(w.fault(2, comm::comEventBreak));
  w.terminal.send({'x'});
  w.advance(100);
  ASSERT_TRUE(w.fault(1, comm::comEventRxParity));
  w.advance(100);
  ASSERT_TRUE(w.fault(2, comm::comEventOverrun));
  w.advance(100);
  EXPECT_EQ(trace->events, (Strings{"on COM2 COM3", "2 break", "1 event 1009", "2 fault 1006",
                                    "discarded 2 1", "off"}));
  ASSERT_EQ(trace->faultTexts.size(), 1u);
  EXPECT_EQ(trace->faultTexts[0],
            "Фатальная ошибка порта COM3 ! Связь прервана!\rПроизошла перегрузка порта !");
}

}  // namespace
}  // namespace zelkora::sim
