// The serial port the program ships, on the simulated 16550 and USB drivers: opening,
// flow control both ways, what a full buffer does, the delivery rules of its events, and
// a device that hangs up or is pulled out.

#include <gtest/gtest.h>

#include "sim/support/PortBench.h"

namespace zelkora::sim {
namespace {

using Driver = World::Driver;

class PortOnDriver : public ::testing::TestWithParam<Driver> {
 protected:
  Driver driver() const { return GetParam(); }
};

TEST_P(PortOnDriver, OpenFailsForFramingsTheUartCannotTakeAndForABusyDevice) {
  struct Case {
    const char* settings;
    bool opens;
  } cases[] = {
      {"9600,N,8,1", true},  {"115200,N,7,1.5", false}, {"110,N,5,1.5", true},
      {"9600,N,4,1", false}, {"9600,N,5,2", false},     {"9600,N,6,2", true},
      {"9600,N,8,2", true},  {"9600,X,8,1", false},     {"fast,N,8,1", false},
      {"9600,N,8", false},
  };
  for (const Case& c : cases) {
    PortBench b(driver());
    b.port.setSettings(c.settings);
    EXPECT_EQ(b.port.setPortOpen(true), c.opens) << c.settings;
  }
  PortBench b(driver());
  b.port.setCommPort(3);
  b.uart->setBusy(true);  // another program has it
  EXPECT_FALSE(b.port.setPortOpen(true));
  b.uart->setBusy(false);
  EXPECT_TRUE(b.port.setPortOpen(true));
  EXPECT_EQ(b.uart->path(), "/dev/ttyS2");
  EXPECT_EQ(b.uart->handshaking(), comm::comRTS);
  EXPECT_EQ(b.uart->line().baud, 9600u);
  EXPECT_TRUE(b.port.setPortOpen(false));
  EXPECT_TRUE(b.port.setPortOpen(false));  // closing a closed port is fine
  EXPECT_EQ(b.uart->opens(), 1);
}

// Linux raises DTR and RTS as it opens a terminal device; a port that wants them low can
// lower them only afterwards, so the other side sees a short pulse at every open.
TEST_P(PortOnDriver, OpeningPulsesDtrAndRtsThatThePortWantsLow) {
  PortBench b(driver());
  b.port.setDTREnable(false);
  b.port.setRTSEnable(false);
  std::vector<bool> dsrSeen;  // the port's DTR at the terminal
  b.terminal.onInputs = [&](uint8_t changed) {
    if ((changed & bitOf(Signal::DSR)) != 0) dsrSeen.push_back(b.terminal.end().input(Signal::DSR));
  };
  ASSERT_TRUE(b.port.setPortOpen(true));
  EXPECT_EQ(dsrSeen, (std::vector<bool>{true, false}));
  EXPECT_FALSE(b.terminal.end().input(Signal::CTS));  // the port's RTS, low again
}

TEST_P(PortOnDriver, WithoutFlowControlTheKernelDropsWhatItCannotHoldAndThePortSaysSoSoon) {
  PortBench b(driver(), comm::comNone);
  ASSERT_TRUE(b.port.setPortOpen(true));
  b.terminal.setFlowControl(SimSerialDevice::Flow::None);
  const std::vector<uint8_t> data = World::pattern(6000, 2);
  b.terminal.send(data);
  // Nobody reads: the port's buffer fills, then the kernel's.
  ASSERT_TRUE(b.loop.runUntil([&] { return b.uart->droppedInput() > 0; }, 10000));
  const int64_t droppedAt = b.loop.nowUs();
  ASSERT_TRUE(b.loop.runUntil([&] { return b.count(comm::comEventRxOver) > 0; }, 1000));
  EXPECT_LE(b.firstAt(comm::comEventRxOver) - droppedAt, 100000);
  b.loop.advance(2000);
  EXPECT_EQ(b.port.InBufferCount(), 512);
  EXPECT_EQ(b.uart->droppedInput(), 6000 - 512 - static_cast<int64_t>(SimUart::ReceiveBufferSize));
  EXPECT_EQ(b.take(), std::vector<uint8_t>(data.begin(), data.begin() + 512));
}

// With flow control the kernel holds the sender off before its buffer is full, nothing is
// lost and nothing is raised however long it lasts, and the sender goes on once the port
// is read.
class FlowOnDriver : public ::testing::TestWithParam<std::tuple<int, Driver>> {};

TEST_P(FlowOnDriver, APortNearFullHoldsTheSenderOffAndLetsItGoOn) {
  const auto [handshaking, driver] = GetParam();
  PortBench b(driver, handshaking);
  ASSERT_TRUE(b.port.setPortOpen(true));
  const std::vector<uint8_t> data = World::pattern(12000, 3, true);
  b.terminal.send(data);
  b.loop.advance(60000);
  EXPECT_TRUE(b.uart->throttled());
  EXPECT_EQ(b.port.InBufferCount(), 512);
  EXPECT_GT(b.terminal.waiting(), 0u);
  // Read once a second: at 960 bytes a second the buffers fill and hold the sender off
  // again and again.
  std::vector<uint8_t> got;
  for (int second = 0; second < 30 && got.size() < data.size(); ++second) {
    const std::vector<uint8_t> block = b.take();
    got.insert(got.end(), block.begin(), block.end());
    b.loop.advance(1000);
    EXPECT_LE(b.port.InBufferCount(), 512);
  }
  EXPECT_EQ(got, data);
  EXPECT_EQ(b.uart->droppedInput(), 0);
  for (int code : b.events) EXPECT_EQ(code, comm::comEvReceive);
}

INSTANTIATE_TEST_SUITE_P(Handshakes, FlowOnDriver,
                         ::testing::Combine(::testing::Values(comm::comRTS, comm::comXOnXoff),
                                            ::testing::Values(Driver::Uart16550,
                                                              Driver::UsbSerial)),
                         [](const auto& p) {
                           return std::string(std::get<0>(p.param) == comm::comRTS ? "RtsCts"
                                                                                   : "XonXoff") +
                                  World::NameOf(std::get<1>(p.param));
                         });

TEST_P(FlowOnDriver, TheDevicesFlowControlHoldsThePortsOutput) {
  const auto [handshaking, driver] = GetParam();
  PortBench b(driver, handshaking);
  ASSERT_TRUE(b.port.setPortOpen(true));
  b.terminal.setReady(false);
  b.loop.advance(5);  // an XOFF takes a character time to arrive
  b.port.Output(World::pattern(100, 4, true));
  b.loop.advance(500);
  EXPECT_EQ(b.terminal.receivedBytes.size(), 0u);
  EXPECT_EQ(b.port.OutBufferCount() + static_cast<int>(b.uart->heldByHardware()), 100);
  b.terminal.setReady(true);
  b.loop.advance(500);
  EXPECT_EQ(b.terminal.receivedBytes, World::pattern(100, 4, true));
  EXPECT_EQ(b.count(comm::comEvSend), 1);
}

TEST_P(PortOnDriver, OutputBeyondTheFreeSpaceIsDroppedAndRaisesTransmitFull) {
  PortBench b(driver());
  ASSERT_TRUE(b.port.setPortOpen(true));
  b.port.setBreak(true);
  b.port.Output(World::pattern(1000, 5));
  b.port.Output(World::pattern(100, 6));
  EXPECT_EQ(b.port.OutBufferCount(), 1024);
  b.loop.settle();
  EXPECT_EQ(b.count(comm::comEventTxFull), 1);
}

TEST_P(PortOnDriver, DataEventsAreCheckedAgainWhenDelivered) {
  PortBench b(driver());
  ASSERT_TRUE(b.port.setPortOpen(true));
  // Received, but read before the event comes: no receive event.
  b.terminal.send({1, 2, 3});
  ASSERT_TRUE(b.loop.runUntil([&] { return b.port.InBufferCount() == 3; }, 100));
  b.take();
  b.loop.settle();
  EXPECT_EQ(b.count(comm::comEvReceive), 0);
  // Fallen (five bytes fit into a 16550's FIFO at once), but filled again before the
  // event comes: no send event, until the next fall.
  b.port.Output(World::pattern(5, 7));
  b.port.Output(World::pattern(100, 8));
  b.loop.settle();
  EXPECT_EQ(b.count(comm::comEvSend), 0);
  b.loop.advance(300);
  EXPECT_EQ(b.count(comm::comEvSend), 1);
  EXPECT_EQ(b.terminal.receivedBytes.size(), 105u);
  // Unread data raises the receive event again with each block the port reads, and
  // never has two of them waiting.
  b.terminal.send(World::pattern(100, 8));
  b.loop.advance(200);
  EXPECT_EQ(b.port.InBufferCount(), 100);
  EXPECT_GE(b.count(comm::comEvReceive), 1);
  for (size_t i = 1; i < b.events.size(); ++i) {
    EXPECT_FALSE(b.events[i] == comm::comEvReceive && b.events[i - 1] == comm::comEvReceive &&
                 b.times[i] == b.times[i - 1]);
  }
}

TEST_P(PortOnDriver, EventsOfAClosedPortAreNeverDelivered) {
  PortBench b(driver());
  ASSERT_TRUE(b.port.setPortOpen(true));
  b.uart->receiveWithError(SimUart::LineError::Overrun);
  ASSERT_TRUE(b.loop.runUntil([&] { return b.port.InBufferCount() > 0; }, 100));
  b.port.setPortOpen(false);  // the overrun and the receive event were posted
  ASSERT_TRUE(b.port.setPortOpen(true));
  b.loop.advance(100);
  EXPECT_TRUE(b.events.empty());
  EXPECT_EQ(b.port.InBufferCount(), 0);
}

TEST_P(PortOnDriver, AHangUpRaisesDcbOnceAndTheDeviceOpensAgain) {
  PortBench b(driver());
  ASSERT_TRUE(b.port.setPortOpen(true));
  b.port.Output(World::pattern(500, 9));
  b.loop.advance(100);
  b.uart->hangUp();
  b.loop.advance(10);
  EXPECT_EQ(b.events, std::vector<int>{comm::comEventDCB});
  b.port.Output(World::pattern(10, 10));  // nothing happens on a gone device
  b.terminal.send({1, 2, 3});
  b.loop.advance(1000);
  EXPECT_EQ(b.events, std::vector<int>{comm::comEventDCB});
  EXPECT_EQ(b.port.InBufferCount(), 0);
  b.port.setPortOpen(false);
  ASSERT_TRUE(b.port.setPortOpen(true));
  b.terminal.send({4, 5});
  b.loop.advance(100);
  // The terminal held its bytes while the hung-up port's RTS was down.
  EXPECT_EQ(b.take(), (std::vector<uint8_t>{1, 2, 3, 4, 5}));
}

INSTANTIATE_TEST_SUITE_P(Drivers, PortOnDriver,
                         ::testing::Values(Driver::Uart16550, Driver::UsbSerial), DriverName);

TEST(PortOnUsbSerial, AnAdapterPulledOutMidTransferIsGoneUntilItComesBackAtItsPath) {
  PortBench b(Driver::UsbSerial);
  auto& usb = dynamic_cast<SimUsbSerial&>(*b.uart);
  ASSERT_TRUE(b.port.setPortOpen(true));
  b.port.Output(World::pattern(800, 11));
  b.terminal.send(World::pattern(800, 12));
  b.loop.advance(300);
  usb.unplug();
  b.loop.advance(10);
  EXPECT_EQ(b.count(comm::comEventDCB), 1);
  b.loop.advance(1000);
  EXPECT_EQ(b.count(comm::comEventDCB), 1);
  b.port.setPortOpen(false);
  EXPECT_FALSE(b.port.setPortOpen(true));  // no device node
  usb.plugIn();
  ASSERT_TRUE(b.port.setPortOpen(true));
  EXPECT_EQ(usb.path(), "/dev/ttyS0");
  b.port.Output({1, 2, 3});
  b.loop.advance(100);
  const std::vector<uint8_t> sent = b.terminal.receivedBytes;
  ASSERT_GE(sent.size(), 3u);
  EXPECT_EQ(std::vector<uint8_t>(sent.end() - 3, sent.end()), (std::vector<uint8_t>{1, 2, 3}));
}

}  // namespace
}  // namespace zelkora::sim
