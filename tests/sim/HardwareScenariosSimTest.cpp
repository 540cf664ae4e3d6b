// The whole program on real-device paths, on the simulated 16550 and USB drivers: a
// pause through the break state that loses nothing, bytes the kernel had to drop and
// line errors reported with their texts in time even while a port is not read, line
// changes reaching the lamps and the adapter, and a USB adapter pulled out mid-transfer.

#include <gtest/gtest.h>

#include "dialogs/AutoStartDialog.h"
#include "sim/support/World.h"

namespace zelkora::sim {
namespace {

using Driver = World::Driver;

class OnDriver : public ::testing::TestWithParam<Driver> {
 protected:
  Driver driver() const { return GetParam(); }
  int64_t reportMs() const { return driver() == Driver::UsbSerial ? 4 : 0; }
};

// Both ways at once, paused at many moments of the flow (with characters in the UARTs'
// transmitters), held for seconds, resumed: everything arrives, in order.
TEST_P(OnDriver, APauseThroughTheBreakStateHoldsTheOutputAndLosesNothing) {
  for (int offsetUs : {0, 300, 700, 1100, 5300, 9900}) {
    SCOPED_TRACE(offsetUs);
    World w(nullptr, nullptr, driver());
    ASSERT_TRUE(w.start());
    ASSERT_TRUE(w.on());
    const std::vector<uint8_t> down = World::pattern(6000, 1);
    const std::vector<uint8_t> up = World::pattern(6000, 2);
    w.modem.send(down);
    w.terminal.send(up);
    w.advance(1000);
    w.loop.advanceUs(offsetUs);
    ASSERT_TRUE(w.click(World::Button::Pause));
    w.advance(3000);
    EXPECT_TRUE(w.modem.breakOn);
    EXPECT_TRUE(w.terminal.breakOn);
    const size_t downThen = w.terminal.receivedBytes.size();
    w.advance(3000);
    EXPECT_EQ(w.terminal.receivedBytes.size(), downThen);  // nothing sent in the break
    ASSERT_TRUE(w.click(World::Button::Pause));
    ASSERT_TRUE(w.runUntil(
        [&] {
          return w.terminal.receivedBytes.size() >= 6000 && w.modem.receivedBytes.size() >= 6000;
        },
        60000));
    w.advance(100);
    EXPECT_EQ(w.terminal.receivedBytes, down);
    EXPECT_EQ(w.modem.receivedBytes, up);
    EXPECT_TRUE(w.op.messages.empty());
    EXPECT_EQ(w.modem.breaksSeen, 2);  // the one the relay opens with, and the pause
  }
}

// A modem that ignores flow control keeps sending through a long pause: port 2's output
// fills, then port 1's input, then the kernel's buffer, which drops and counts; the fault
// comes within a tenth of a second of the first byte lost. With RTS/CTS the same pause
// goes on for as long as it likes.
TEST_P(OnDriver, ALongPauseWithADeviceThatIgnoresFlowControlEndsInAnOverflow) {
  for (bool obeys : {false, true}) {
    SCOPED_TRACE(obeys ? "modem obeys RTS/CTS" : "modem ignores flow control");
    World w(nullptr, nullptr, driver());
    ASSERT_TRUE(w.start());
    if (!obeys) w.modem.setFlowControl(SimSerialDevice::Flow::None);
    ASSERT_TRUE(w.on());
    ASSERT_TRUE(w.click(World::Button::Pause));
    const std::vector<uint8_t> data = World::pattern(20000, 3);
    w.modem.send(data);
    if (obeys) {
      w.advance(600000);
      EXPECT_TRUE(w.op.messages.empty());
      EXPECT_EQ(w.state(), RelayState::Paused);
      ASSERT_TRUE(w.click(World::Button::Pause));
      ASSERT_TRUE(
          w.runUntil([&] { return w.terminal.receivedBytes.size() == data.size(); }, 60000));
      EXPECT_EQ(w.terminal.receivedBytes, data);
      continue;
    }
    ASSERT_TRUE(w.runUntil([&] { return w.uart(1).droppedInput() > 0; }, 30000));
    const int64_t lostAt = w.loop.nowMs();
    ASSERT_TRUE(w.runUntil([&] { return !w.op.messages.empty(); }, 1000));
    EXPECT_LE(w.loop.nowMs() - lostAt, 100);
    EXPECT_EQ(w.op.messages[0].text, "Произошло переполнение буфера приема !");
    EXPECT_EQ(w.op.messages[0].title, "Фатальная ошибка порта COM2 ! Связь прервана!");
    EXPECT_EQ(w.state(), RelayState::Off);
  }
}

struct LineFault {
  SimUart::LineError error;
  const char* text;
};
const LineFault kLineFaults[] = {
    {SimUart::LineError::Frame, "Произошла ошибка синхронизации !"},
    {SimUart::LineError::Overrun, "Произошла перегрузка порта !"},
    {SimUart::LineError::BufferOverrun, "Произошло переполнение буфера приема !"},
};

// A line error reaches the operator as its fault: at once while the port is read, and
// within a tenth of a second while it is not (a port that Duplex excludes, full, its
// device held off).
TEST_P(OnDriver, LineErrorsBecomeTheirFaultsInTimeWhetherThePortIsReadOrNot) {
  for (bool read : {true, false}) {
    for (const LineFault& fault : kLineFaults) {
      SCOPED_TRACE(std::string(fault.text) + (read ? " while read" : " while not read"));
      World w(nullptr, nullptr, driver());
      if (!read) w.settings().Duplex = 1;
      ASSERT_TRUE(w.start());
      ASSERT_TRUE(w.on());
      if (!read) {
        w.terminal.send(World::pattern(9000, 4));
        w.advance(10000);
        ASSERT_EQ(w.com2.InBufferCount(), 2048);
        ASSERT_TRUE(w.uart(2).throttled());
      }
      w.loop.advanceUs(7777);
      const int64_t at = w.loop.nowUs();
      w.uart(2).receiveWithError(fault.error);
      ASSERT_TRUE(w.runUntil([&] { return !w.op.messages.empty(); }, 1000));
      const int64_t delayUs = w.loop.nowUs() - at;
      if (read) {
        EXPECT_EQ(delayUs, reportMs() * 1000);
      } else {
        EXPECT_LE(delayUs, 100000);
      }
      EXPECT_EQ(w.op.messages[0].text, fault.text);
      EXPECT_EQ(w.op.messages[0].title, "Фатальная ошибка порта COM3 ! Связь прервана!");
      EXPECT_EQ(w.state(), RelayState::Off);
    }
  }
}

// The modem's carrier reaches port 1's lamp and, through the adapter, port 2's carrier
// detect as soon as the hardware reports it.
TEST_P(OnDriver, LineChangesReachTheLampsAndTheAdapterWithinMilliseconds) {
  SimAdapter adapter(0x378);
  World w(&adapter, nullptr, driver());
  w.wireAdapter(adapter);
  w.settings().HWUse = true;
  w.settings().HWPortSel = 1;
  ASSERT_TRUE(w.start());
  ASSERT_TRUE(w.on());
  ASSERT_TRUE(w.op.messages.empty());
  for (bool carrier : {true, false}) {
    w.advance(100);
    const int64_t at = w.loop.nowUs();
    w.modem.setCarrier(carrier);
    ASSERT_TRUE(w.runUntil([&] { return w.model().lamps(1)[LampCD] == carrier; }, 100));
    EXPECT_EQ(w.loop.nowUs() - at, reportMs() * 1000);
    EXPECT_EQ(w.terminal.end().input(Signal::CD), carrier);
    ASSERT_TRUE(w.runUntil([&] { return w.model().lamps(2)[LampCD] == carrier; }, 100));
    EXPECT_EQ(w.loop.nowUs() - at, 2 * reportMs() * 1000);
  }
}

INSTANTIATE_TEST_SUITE_P(Drivers, OnDriver, ::testing::Values(Driver::Uart16550, Driver::UsbSerial),
                         [](const auto& p) { return std::string(World::NameOf(p.param)); });

// A USB adapter on port 2 pulled out while data flows both ways: one fault, the countdown,
// and the restart once it is back at its path.
TEST(UsbAdapterSim, PulledOutMidTransferItFaultsOnceCountsDownAndRestartsWhenBack) {
  World w(nullptr, nullptr, Driver::UsbSerial);
  w.settings().AutoStart = true;
  ASSERT_TRUE(w.start());
  ASSERT_TRUE(w.on());
  w.modem.send(World::pattern(5000, 5));
  w.terminal.send(World::pattern(5000, 6));
  w.advance(1500);
  std::string shown;
  int64_t shownAt = -1;
  w.op.dialogScripts.push_back([&](ModalDialog& dialog) {
    shownAt = w.loop.nowMs();
    shown = dynamic_cast<AutoStartDialog&>(dialog).lblLastError;
    EXPECT_FALSE(w.com2.PortOpen());
    w.advance(5000);
    w.usb(2).plugIn();
    w.op.defaultDialog(dialog);
  });
  const int64_t pulledAt = w.loop.nowMs();
  w.usb(2).unplug();
  ASSERT_TRUE(w.runUntil([&] { return !w.op.dialogs.empty(); }, 100));
  EXPECT_EQ(shown,
            "Фатальная ошибка порта COM3 ! Связь прервана!\rОшибка при обмене DCB-блоками !");
  EXPECT_EQ(w.state(), RelayState::On);
  // Port 1's close waited for what its chip still sent; port 2 had gone and closed at once.
  EXPECT_LE(shownAt - pulledAt, 5);
  EXPECT_EQ(w.uart(2).lastCloseUs(), 0);
  EXPECT_EQ(w.loop.nowMs() - shownAt, 15000);
  EXPECT_EQ(w.op.dialogs.size(), 1u);
  EXPECT_TRUE(w.op.messages.empty());
  EXPECT_EQ(w.uart(2).opens(), 2);
  EXPECT_EQ(w.uart(2).path(), "/dev/ttyS2");
  w.expectRelaying();
  EXPECT_EQ(w.com1.misuse() + w.com2.misuse(), 0);
}

}  // namespace
}  // namespace zelkora::sim
