// Closing a port while its device holds the line off (CTS low under RTS/CTS) with output
// still queued, on both kinds of hardware. The kernel alone holds the closing thread (the
// program's event thread) until everything has been sent: a USB serial driver cannot even
// discard its queue, and waits up to closing_wait (30 s); a UART with automatic flow
// control keeps its FIFO full, which the serial core gives up after twice a FIFO's time.
// The port discards the queue where the relay gives the output up anyway and lets the
// close wait for the rest only as long as the line would need to send it (CloseWaitMs), so
// no close path holds the event thread longer. Where the relay has promised the bytes (a
// drain), the drain has emptied the queue before the close, and what the hardware still
// holds goes out if the device lets it go within that time.

#include <gtest/gtest.h>

#include "sim/support/PortBench.h"
#include "sim/support/World.h"

namespace zelkora::sim {
namespace {

using Driver = World::Driver;

// What the port lets a close wait at 9600 bit/s, 8 data bits, 1 stop bit (both ports in
// the world, the bench's port): the time the line needs for 512 characters.
constexpr int64_t kCloseWaitUs = 533000;
// What a close of a port whose line runs free waits for: a UART's FIFO, or what a USB
// chip holds from its last transfer, at 9600 bit/s.
constexpr int64_t kFreeLineCloseUs = 30000;

// How long a close of a port held off waits on this hardware.
int64_t closeBoundUs(const SimUart& uart) {
  return std::min(kCloseWaitUs, uart.hardwareSentWaitUs());
}

bool isPrefix(const std::vector<uint8_t>& part, const std::vector<uint8_t>& whole) {
  return part.size() <= whole.size() && std::equal(part.begin(), part.end(), whole.begin());
}

TEST(CloseWait, TheTimeTheLineNeedsForATailOfCharactersWithinItsBounds) {
  const struct {
    const char* settings;
    int ms;
  } rows[] = {
      {"9600,N,8,1", 533}, {"19200,N,7,2", 266}, {"115200,N,8,1", 100}, {"300,N,8,1", 2000}};
  for (const auto& row : rows) {
    EXPECT_EQ(TermiosCommPort::CloseWaitMs(*LineSettings::parse(row.settings)), row.ms)
        << row.settings;
  }
}

class ClosingOnDriver : public ::testing::TestWithParam<Driver> {
 protected:
  // A port whose terminal holds it off, with `bytes` given to it and on their way down.
  void holdOff(PortBench& b, size_t bytes) {
    ASSERT_TRUE(b.port.setPortOpen(true));
    b.terminal.setReady(false);
    b.loop.advance(5);
    data_ = World::pattern(bytes, 11);
    b.port.Output(data_);
    b.loop.advance(100);
    ASSERT_EQ(b.terminal.receivedBytes.size(), 0u);
    ASSERT_GT(b.uart->heldByHardware(), 0u);
  }
  std::vector<uint8_t> data_;
};

TEST_P(ClosingOnDriver, TheKernelAloneHoldsTheThreadUpToItsBoundThePortOnlyItsCloseWait) {
  {
    PortBench b(GetParam());
    holdOff(b, 1000);
    b.uart->close(SimUart::ClosingWaitMs);
    // 30 s on USB; about 73 ms on the 16550 (its queue was discarded, its FIFO is held).
    EXPECT_EQ(b.uart->lastCloseUs(), b.uart->hardwareSentWaitUs());
  }
  PortBench b(GetParam());
  holdOff(b, 1000);
  const int64_t before = b.loop.nowUs();
  EXPECT_TRUE(b.port.setPortOpen(false));
  EXPECT_EQ(b.uart->lastCloseUs(), closeBoundUs(*b.uart));
  EXPECT_EQ(b.loop.nowUs() - before, closeBoundUs(*b.uart));
  EXPECT_GT(b.uart->droppedAtClose(), 0);
  // Once the terminal takes data again: nothing but the beginning of what was given,
  // in order, and nothing of a closed port's events.
  const size_t events = b.events.size();
  b.terminal.setReady(true);
  b.loop.advance(2000);
  EXPECT_TRUE(isPrefix(b.terminal.receivedBytes, data_));
  EXPECT_EQ(b.events.size(), events);
}

// The tail of a drained output: the queue has run empty, the hardware still holds the
// last characters, and the device holds the line off just as the port closes.
TEST_P(ClosingOnDriver, WhatTheHardwareHoldsGoesOutWhenTheDeviceLetsItGoDuringTheClose) {
  for (const bool withinTheBound : {true, false}) {
    SCOPED_TRACE(withinTheBound ? "let go within the close's bound" : "held beyond it");
    PortBench b(GetParam());
    b.terminal.end().setReceiveTrigger(1);  // it sees every character as it arrives
    ASSERT_TRUE(b.port.setPortOpen(true));
    const int64_t boundUs = closeBoundUs(*b.uart);
    const int64_t releasedAfterMs = withinTheBound ? boundUs / 2000 : boundUs / 1000 + 100;
    const std::vector<uint8_t> data = World::pattern(300, 12);
    bool held = false;
    b.terminal.responder = [&](const uint8_t*, size_t) {
      if (held || b.terminal.receivedBytes.size() + 8 < data.size()) return;
      held = true;
      b.terminal.setReady(false);
    };
    b.port.Output(data);
    ASSERT_TRUE(b.loop.runUntil([&] { return held && b.port.OutBufferCount() == 0; }, 2000));
    ASSERT_GT(b.uart->heldByHardware(), 0u);
    b.loop.callAfterMs(releasedAfterMs, [&] { b.terminal.setReady(true); });
    b.port.setPortOpen(false);
    b.loop.advance(1000);
    if (withinTheBound) {
      EXPECT_GE(b.uart->lastCloseUs(), releasedAfterMs * 1000);
      EXPECT_LT(b.uart->lastCloseUs(), releasedAfterMs * 1000 + kFreeLineCloseUs);
      EXPECT_EQ(b.uart->droppedAtClose(), 0);
      EXPECT_EQ(b.terminal.receivedBytes, data);
    } else {
      // Held off longer than the close waits: it ends without them. A UART's FIFO is
      // cleared as it is shut down; a USB chip sends on by itself once it may.
      EXPECT_EQ(b.uart->lastCloseUs(), boundUs);
      if (GetParam() == Driver::Uart16550) {
        EXPECT_GT(b.uart->droppedAtClose(), 0);
        EXPECT_TRUE(isPrefix(b.terminal.receivedBytes, data));
      } else {
        EXPECT_EQ(b.terminal.receivedBytes, data);
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Drivers, ClosingOnDriver,
                         ::testing::Values(Driver::Uart16550, Driver::UsbSerial), DriverName);

// Every way the relay closes its ports, with port 2's terminal holding the line off and
// data queued for it: the program's thread is never held longer than one port's close
// wait (and what port 1's free line still sends), and the terminal, once it takes data
// again, gets nothing but the beginning of the modem's data, in order.
enum class Path { OffWithoutDrain, SecondOffInADrain, FaultOfTheOtherPort, CloseRequest, Gone };

struct PathCase {
  Path path;
  Driver driver;
};

std::string NameOf(const ::testing::TestParamInfo<PathCase>& info) {
  const char* paths[] = {"OffWithoutDrain", "SecondOffInADrain", "FaultOfTheOtherPort",
                         "CloseRequest", "DeviceGone"};
  return std::string(paths[static_cast<int>(info.param.path)]) + World::NameOf(info.param.driver);
}

class ClosePaths : public ::testing::TestWithParam<PathCase> {};

TEST_P(ClosePaths, NoCloseHoldsTheEventThreadLongerThanTheLineNeeds) {
  const PathCase c = GetParam();
  World w(nullptr, nullptr, c.driver);
  w.settings().FlushingBUF = c.path == Path::SecondOffInADrain;
  w.settings().AutoClose = true;
  w.settings().AutoCloseEnsure = false;
  w.settings().AutoStart = c.path == Path::FaultOfTheOtherPort;
  ASSERT_TRUE(w.start());
  ASSERT_TRUE(w.on());
  w.terminal.setReady(false);
  const std::vector<uint8_t> data = World::pattern(3000, 13);
  w.modem.send(data);
  w.advance(2000);
  ASSERT_GT(w.unsent(2), 1000u);
  switch (c.path) {
    case Path::OffWithoutDrain:
      ASSERT_TRUE(w.click(World::Button::OFF));
      break;
    case Path::SecondOffInADrain:
      ASSERT_TRUE(w.click(World::Button::OFF));
      w.advance(500);
      ASSERT_EQ(w.state(), RelayState::Draining);
      ASSERT_TRUE(w.click(World::Button::OFF));
      break;
    case Path::FaultOfTheOtherPort:
      // The countdown's dialog runs the loop; the relay is back on when it closes.
      w.op.dialogScripts.push_back([&](ModalDialog& dialog) {
        EXPECT_EQ(w.state(), RelayState::Off);
        EXPECT_LE(w.loop.longestHoldUs(), kCloseWaitUs + kFreeLineCloseUs);
        w.op.defaultDialog(dialog);
      });
      w.fault(1, comm::comEventFrame);
      ASSERT_TRUE(w.runUntil([&] { return w.uart(2).opens() == 2; }, 30000));
      break;
    case Path::CloseRequest:
      ASSERT_TRUE(w.requestClose());
      EXPECT_TRUE(w.program.startupShutdown.shutDownDone());
      break;
    case Path::Gone:
      w.fault(2, comm::comEventDCB);
      w.loop.settle();
      break;
  }
  EXPECT_LE(w.loop.longestHoldUs(), kCloseWaitUs + kFreeLineCloseUs);
  if (c.path == Path::Gone) {
    EXPECT_EQ(w.uart(2).lastCloseUs(), 0);  // a hung-up device closes at once
  } else {
    EXPECT_EQ(w.uart(2).lastCloseUs(), closeBoundUs(w.uart(2)));
  }
  EXPECT_LE(w.uart(1).lastCloseUs(), kFreeLineCloseUs);
  w.terminal.setReady(true);
  if (c.path == Path::FaultOfTheOtherPort) {
    EXPECT_EQ(w.state(), RelayState::On);
    EXPECT_EQ(w.uart(2).opens(), 2);
    w.expectRelaying();
  } else {
    EXPECT_EQ(w.state(), RelayState::Off);
    w.advance(5000);
    EXPECT_TRUE(isPrefix(w.terminal.receivedBytes, data));
  }
  EXPECT_EQ(w.com1.misuse() + w.com2.misuse(), 0);
}

std::vector<PathCase> AllPaths() {
  std::vector<PathCase> cases;
  for (Driver d : {Driver::Uart16550, Driver::UsbSerial}) {
    for (Path p : {Path::OffWithoutDrain, Path::SecondOffInADrain, Path::FaultOfTheOtherPort,
                   Path::CloseRequest, Path::Gone}) {
      cases.push_back({p, d});
    }
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Relay, ClosePaths, ::testing::ValuesIn(AllPaths()), NameOf);

// The drain: the terminal holds the line off while the modem's data is relayed, lets it
// go, and holds it off once more just as the kernel's queue runs empty (the hardware
// still holds the last characters), letting it go again within the close's bound. Every
// byte the modem sent arrives.
TEST_P(ClosingOnDriver, ADrainDeliversEveryByteThoughTheDeviceHoldsTheLineAtTheClose) {
  World w(nullptr, nullptr, GetParam());
  w.terminal.end().setReceiveTrigger(1);  // it sees every character as it arrives
  ASSERT_TRUE(w.start());
  ASSERT_TRUE(w.on());
  w.terminal.setReady(false);
  const std::vector<uint8_t> data = World::pattern(3000, 14);
  w.modem.send(data);
  ASSERT_TRUE(w.runUntil([&] { return w.modem.waiting() == 0; }, 10000));
  w.advance(100);
  ASSERT_TRUE(w.click(World::Button::OFF));
  ASSERT_EQ(w.state(), RelayState::Draining);
  w.advance(1000);
  bool heldAgain = false;
  w.terminal.responder = [&](const uint8_t*, size_t) {
    if (heldAgain || w.terminal.receivedBytes.size() + 8 < data.size()) return;
    heldAgain = true;
    w.terminal.setReady(false);
    w.loop.callAfterMs(closeBoundUs(w.uart(2)) / 2000, [&] { w.terminal.setReady(true); });
  };
  w.terminal.setReady(true);
  ASSERT_TRUE(w.runUntil([&] { return w.state() == RelayState::Off; }, 10000));
  EXPECT_TRUE(heldAgain);
  w.advance(1000);
  EXPECT_EQ(w.terminal.receivedBytes, data);
  EXPECT_GT(w.uart(2).lastCloseUs(), 0);
  EXPECT_LE(w.loop.longestHoldUs(), kCloseWaitUs);
  EXPECT_EQ(w.uart(2).droppedAtClose(), 0);
  EXPECT_TRUE(w.op.messages.empty());
}

}  // namespace
}  // namespace zelkora::sim
