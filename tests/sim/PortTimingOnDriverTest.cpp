// When the serial port the program ships tells what, on the simulated 16550 and USB
// drivers: the send event against the kernel's queue, a break that loses nothing, every
// error counter becoming its event while reading and while not, the rate of its looks at
// the counters, and line changes and rings.

#include <gtest/gtest.h>

#include <cstdio>

#include "sim/support/PortBench.h"
#include "sim/support/SimModem.h"

namespace zelkora::sim {
namespace {

using Driver = World::Driver;

class PortTiming : public ::testing::TestWithParam<Driver> {
 protected:
  Driver driver() const { return GetParam(); }
  bool usb() const { return driver() == Driver::UsbSerial; }
  // How late the hardware reports: at once on a 16550, with the next packet over USB.
  int64_t reportUs() const { return usb() ? SimUsbSerial::LatencyUs : 0; }
};

// The kernel's queue empties while the hardware below still sends (a FIFO's worth on a
// 16550, a chip's on a USB adapter). The send event comes after that, and before the line
// runs dry, so that a relay's next block keeps it busy.
TEST_P(PortTiming, TheSendEventFollowsTheKernelsQueueAndComesBeforeTheLineRunsDry) {
  PortBench b(driver(), comm::comNone);
  ASSERT_TRUE(b.port.setPortOpen(true));
  b.port.Output(World::pattern(1000, 1));
  b.loop.settle();  // the port writes at the end of the pass
  ASSERT_GT(b.uart->outputQueue(), 0);
  ASSERT_TRUE(b.loop.runUntil([&] { return b.uart->outputQueue() == 0; }, 5000));
  const int64_t queueEmptyUs = b.loop.nowUs();
  EXPECT_GT(b.uart->heldByHardware(), 0u);
  ASSERT_TRUE(b.loop.runUntil([&] { return b.count(comm::comEvSend) > 0; }, 5000));
  const int64_t sendUs = b.firstAt(comm::comEvSend);
  b.loop.advance(1000);
  const auto idleUs = static_cast<int64_t>(b.cable.end(0).lastEndUs());
  std::printf("[ figure   ] %s: queue empty %.1f ms, send event %.1f ms, line dry %.1f ms\n",
              World::NameOf(driver()), static_cast<double>(queueEmptyUs) / 1e3,
              static_cast<double>(sendUs) / 1e3, static_cast<double>(idleUs) / 1e3);
  EXPECT_GE(sendUs, queueEmptyUs);
  EXPECT_LT(sendUs, idleUs);
  EXPECT_EQ(b.terminal.receivedBytes, World::pattern(1000, 1));
  EXPECT_EQ(b.count(comm::comEvSend), 1);
}

// Between the queue's fall and the port's next look, a caller that reads the count sees
// the output not yet fallen, and its look brings the event at once: nobody acts on an
// empty output before the send event has been handled.
TEST_P(PortTiming, ACountReadBeforeTheSendEventShowsTheOutputNotYetFallen) {
  PortBench b(driver(), comm::comNone);
  ASSERT_TRUE(b.port.setPortOpen(true));
  b.port.Output(World::pattern(1000, 2));
  b.loop.advance(100);
  ASSERT_TRUE(b.loop.runUntil([&] { return b.uart->outputQueue() == 0; }, 5000));
  ASSERT_EQ(b.count(comm::comEvSend), 0);
  EXPECT_EQ(b.port.OutBufferCount(), 1);
  b.loop.settle();
  EXPECT_EQ(b.count(comm::comEvSend), 1);
  EXPECT_EQ(b.firstAt(comm::comEvSend), b.loop.nowUs());
  EXPECT_EQ(b.port.OutBufferCount(), 0);
}

// The break begins once the transmitter has sent what it already held; queued bytes wait
// and follow when it ends. Nothing is lost.
TEST_P(PortTiming, ABreakLosesNoCharacterAndHoldsTheRest) {
  PortBench b(driver());
  ASSERT_TRUE(b.port.setPortOpen(true));
  const std::vector<uint8_t> data = World::pattern(50, 3);
  b.port.Output(data);
  b.loop.advanceUs(usb() ? SimUsbSerial::FrameUs + 1500 : 1500);
  ASSERT_GT(b.uart->heldByHardware(), 0u);
  b.port.setBreak(true);
  b.loop.advance(200);
  EXPECT_TRUE(b.terminal.breakOn);
  const size_t before = b.terminal.receivedBytes.size();
  EXPECT_EQ(b.terminal.receivedBytes, World::pattern(before, 3));
  EXPECT_EQ(b.uart->outputQueue() + static_cast<int>(b.uart->heldByHardware()),
            static_cast<int>(data.size() - before));
  b.port.setBreak(false);
  b.loop.advance(200);
  EXPECT_FALSE(b.terminal.breakOn);
  EXPECT_EQ(b.terminal.receivedBytes, data);
  EXPECT_EQ(b.terminal.breaksSeen, 1);
}

// A break from the other side is counted by the kernel and puts nothing into the data:
// the port tells of it with the next character, or from its look while it does not read.
TEST_P(PortTiming, ABreakFromTheOtherSideIsReported) {
  PortBench b(driver());
  ASSERT_TRUE(b.port.setPortOpen(true));
  b.terminal.end().setBreak(true);
  b.loop.advance(10);
  b.terminal.end().setBreak(false);
  b.terminal.send({7});
  b.loop.advance(20);
  EXPECT_EQ(b.events, (std::vector<int>{comm::comEventBreak, comm::comEvReceive}));
  EXPECT_EQ(b.take(), std::vector<uint8_t>{7});
}

struct ErrorRow {
  SimUart::LineError error;
  int code;
};
const ErrorRow kErrors[] = {
    {SimUart::LineError::Frame, comm::comEventFrame},
    {SimUart::LineError::Overrun, comm::comEventOverrun},
    {SimUart::LineError::Parity, comm::comEventRxParity},
    {SimUart::LineError::BufferOverrun, comm::comEventRxOver},
};

TEST_P(PortTiming, EveryErrorCounterBecomesItsEventAsTheCharacterIsRead) {
  for (const ErrorRow& row : kErrors) {
    SCOPED_TRACE(row.code);
    PortBench b(driver());
    ASSERT_TRUE(b.port.setPortOpen(true));
    b.loop.advance(10);
    const int64_t at = b.loop.nowUs();
    b.uart->receiveWithError(row.error);
    b.loop.advance(20);
    ASSERT_EQ(b.events, (std::vector<int>{row.code, comm::comEvReceive}));
    EXPECT_EQ(b.times[0] - at, reportUs());
  }
}

// Reading has stopped (the port's buffer is full and the sender held off): the port looks
// at the counters on its own, and each error is told within a tenth of a second.
TEST_P(PortTiming, ErrorsArriveWithinATenthOfASecondWhileReadingIsStopped) {
  std::vector<ErrorRow> rows(std::begin(kErrors), std::end(kErrors));
  rows.push_back({SimUart::LineError::Break, comm::comEventBreak});
  for (const ErrorRow& row : rows) {
    SCOPED_TRACE(row.code);
    PortBench b(driver());
    ASSERT_TRUE(b.port.setPortOpen(true));
    b.terminal.send(World::pattern(700, 4));
    b.loop.advance(1000);
    ASSERT_EQ(b.port.InBufferCount(), 512);
    b.events.clear();
    b.times.clear();
    b.loop.advanceUs(12345);  // any phase of the port's looks
    const int64_t at = b.loop.nowUs();
    b.uart->receiveWithError(row.error);
    ASSERT_TRUE(b.loop.runUntil([&] { return !b.events.empty(); }, 1000));
    EXPECT_EQ(b.events, std::vector<int>{row.code});
    EXPECT_LE(b.times[0] - at, 100000);
  }
}

TEST_P(PortTiming, TheCountersAreLookedAtOnATimerOnlyWhileReadingIsStopped) {
  PortBench b(driver());
  ASSERT_TRUE(b.port.setPortOpen(true));
  b.loop.advance(100);
  const int64_t idle = b.uart->counterLooks();
  b.loop.advance(10000);
  EXPECT_EQ(b.uart->counterLooks(), idle);  // idle and reading: never
  b.terminal.send(World::pattern(700, 5));
  b.loop.advance(1000);
  ASSERT_EQ(b.port.InBufferCount(), 512);
  const int64_t stopped = b.uart->counterLooks();
  b.loop.advance(10000);
  const int64_t perSecond = (b.uart->counterLooks() - stopped) / 10;
  EXPECT_GE(perSecond, 1000 / TermiosCommPort::ErrorLookMs - 1);
  EXPECT_LE(perSecond, 1000 / TermiosCommPort::ErrorLookMs + 1);
  b.take();  // reading again: the looks stop
  b.loop.advance(1000);
  const int64_t reading = b.uart->counterLooks();
  b.loop.advance(10000);
  EXPECT_LE(b.uart->counterLooks() - reading, 1);
}

TEST_P(PortTiming, LineChangesAreToldAsTheHardwareReportsThem) {
  PortBench b(driver());
  ASSERT_TRUE(b.port.setPortOpen(true));
  b.loop.advance(10);
  const int64_t at = b.loop.nowUs();
  b.terminal.setDTR(false);  // the port's DSR and carrier detect
  b.loop.advance(10);
  b.terminal.setReady(false);  // the port's CTS
  b.loop.advance(10);
  EXPECT_EQ(b.events, (std::vector<int>{comm::comEvDSR, comm::comEvCD, comm::comEvCTS}));
  ASSERT_EQ(b.times.size(), 3u);
  EXPECT_EQ(b.times[0] - at, reportUs());
  EXPECT_EQ(b.times[2] - at, 10000 + reportUs());
  EXPECT_FALSE(b.port.DSRHolding());
  EXPECT_FALSE(b.port.CDHolding());
  EXPECT_FALSE(b.port.CTSHolding());
}

// A 16550 interrupts for RI only at the end of a ring; a USB adapter's status reports
// both edges.
TEST_P(PortTiming, ARingIsToldAtItsEndOnA16550AndAtBothEdgesOverUsb) {
  SimLoop loop;
  SimCable straight{loop, SimCable::Wiring::Straight};
  std::unique_ptr<SimUart> uart = World::MakeUart(driver(), loop, straight.end(0));
  TermiosCommPort port(
      loop, [](int) { return "/dev/ttyS0"; }, *uart);
  SimModem modem{loop, straight.end(1)};
  std::vector<int64_t> rings;
  port.OnComm = [&] {
    if (port.CommEvent() == comm::comEvRing) rings.push_back(loop.nowUs());
  };
  ASSERT_TRUE(port.setPortOpen(true));
  modem.ring(1000);
  loop.advance(1500);
  const std::vector<int64_t> expected = usb()
                                            ? std::vector<int64_t>{reportUs(), 1000000 + reportUs()}
                                            : std::vector<int64_t>{1000000};
  EXPECT_EQ(rings, expected);
}

INSTANTIATE_TEST_SUITE_P(Drivers, PortTiming,
                         ::testing::Values(Driver::Uart16550, Driver::UsbSerial), DriverName);

// Why the port waits: the break bit holds the line at once, and what the FIFO still held
// is shifted out into the break.
TEST(PortTimingOn16550, TheBreakBitLosesWhatTheFifoHolds) {
  PortBench b(Driver::Uart16550);
  ASSERT_TRUE(b.port.setPortOpen(true));
  b.port.Output(World::pattern(50, 6));
  b.loop.advanceUs(1500);
  const size_t inFifo = b.uart->heldByHardware();
  ASSERT_GT(inFifo, 0u);
  b.uart->setBreak(true);  // straight to the driver, as an ioctl would
  b.loop.advance(200);
  EXPECT_EQ(dynamic_cast<Sim16550&>(*b.uart).lostInBreak(), static_cast<int64_t>(inFifo));
}

}  // namespace
}  // namespace zelkora::sim
