// The event lines about the relay: what each line says, the bytes of one run at its stop,
// and the settings changes that shape the relay (and only those).

#include "relay/RelayEvents.h"

#include <gtest/gtest.h>

#include "support/RecordingEventLog.h"

namespace zelkora {
namespace {

// Port values 1 and 2 appear in the event lines as COM2 and COM3.
class RelayEventsTest : public ::testing::Test {
 protected:
  RelayEventsTest() {
    settings.COM(1).Port = 1;
    settings.COM(2).Port = 2;
  }
  test::RecordingEventLog log;
  Settings settings;
  RunState run;
  // The naming function receives the COM number, so COM2 becomes /dev/ttyUSB0 and COM3 becomes
  // /dev/ttyUSB1.
  RelayEvents events{log, settings, run,
                     [](int com) { return "/dev/ttyUSB" + std::to_string(com - 2); }};
};

TEST_F(RelayEventsTest, ARunFromStartToStopWithTheBytesOfThisRunOnly) {
  run.Transferred = {5000, 70};  // counted before, when counters are kept across runs
  events.Started();
  // The stop line reports only the growth since Started, 1048576 bytes one way and 12 the other,
  // not the 5000 and 70 counted before it.
  run.Transferred = {5000 + 1048576, 70 + 12};
  run.Paused = true;
  events.PauseToggled();
  run.Paused = false;
  events.PauseToggled();
  events.DrainStarted();
  events.Stopped();
  events.Stopped();  // the Disconnect after a drain: nothing more to say
  const std::vector<std::string> expected{
      "Связь включена: порт 1 COM2 (/dev/ttyUSB0), 9600 бит/с, 8N1, RTS/CTS; порт 2 COM3 "
      "(/dev/ttyUSB1), 9600 бит/с, 8N1, RTS/CTS; обмен в обе стороны",
      "Связь приостановлена", "Связь возобновлена", "Связь выключается: слив буферов",
      "Связь выключена; передано из COM2 в COM3: 1048576 байт, из COM3 в COM2: 12 байт"};
  EXPECT_EQ(log.events, expected);
  // The buffer sizes go to the details rather than the event lines; 2048 and 4096 are step 2 of
  // the buffer tables.
  EXPECT_EQ(log.details.front(), "Буферы: приём 2048 байт, передача 4096 байт");
}

TEST_F(RelayEventsTest, AFaultItsCountdownAndTheRestart) {
  // Port number 2 names COM3 here, while Fault's port 1 names COM2.
  events.OpenFailed(2);
  events.Fault(1, 1011, "Ошибка при обмене DCB-блоками !");
  events.Stopped();  // no start recorded: the failed start moved nothing
  events.CountdownStarted(15);
  // true is a countdown that ended in a restart and false one that was cancelled; each gets its
  // own line.
  events.CountdownEnded(true);
  events.CountdownEnded(false);
  const std::vector<std::string> expected{
      "Порт COM3 (/dev/ttyUSB1) не открылся",
      "Фатальная ошибка порта COM2 (/dev/ttyUSB0): код 1011, «Ошибка при обмене DCB-блоками !»; "
      "связь прервана",
      "Автоперезапуск через 15 с", "Автоперезапуск", "Автоперезапуск отменён"};
  EXPECT_EQ(log.events, expected);
}

TEST_F(RelayEventsTest, SettingsThatShapeTheRelayAreNamedWithTheirOldAndNewValues) {
  Settings before = settings;
  before.LogoType = 0;
  before.UpdateRate = 9;  // neither shapes the relay
  // Only LogoType and UpdateRate differ from the current settings, and neither produces a line.
  events.SettingsApplied(before);
  EXPECT_TRUE(log.events.empty());

  settings.COM(1).Port = 3;
  // Speed step 13 prints as 115200 bit/s, StopBits 1 as 1,5 and HandShake 0 as XON/XOFF, as the
  // expected line shows.
  settings.COM(2).Speed = 13;
  settings.COM(2).HandShake = 0;
  settings.COM(2).StopBits = 1;
  settings.Duplex = 1;
  settings.BufSize = 6;
  settings.AutoStart = true;
  events.SettingsApplied(before);
  // All changes fold into a single line, each as old → new, with port 2's whole parameter text
  // repeated on both sides.
  ASSERT_EQ(log.events.size(), 1u);
  EXPECT_EQ(log.events[0],
            "Настройки изменены: порт 1: COM2 → COM4; порт 2: 9600 бит/с, 8N1, RTS/CTS → "
            "115200 бит/с, 8N1,5, XON/XOFF; обмен: в обе стороны → только из порта 1 в порт 2; "
            "буферы: 2048/4096 → 16384/32767; автоперезапуск: нет → 15 с");
}

TEST_F(RelayEventsTest, DevicesThatComeAndGo) {
  // A device with a by-id path shows it in brackets after the node, followed by vendor and model;
  // a device with only a UART type is named as a built-in port.
  SerialDeviceInfo ftdi;
  ftdi.node = "/dev/ttyUSB0";
  ftdi.byId = "/dev/serial/by-id/usb-FTDI_X-if00-port0";
  ftdi.vendor = "FTDI";
  ftdi.model = "FT232R USB UART";
  SerialDeviceInfo uart;
  uart.node = "/dev/ttyS0";
  uart.uart = "16550A";
  // The arguments are the device lists before and after; only the difference is logged, so the
  // first call names the added device and the second the removed one.
  events.DevicesChanged({uart}, {uart, ftdi});
  events.DevicesChanged({uart, ftdi}, {ftdi});
  const std::vector<std::string> expected{
      "Устройство подключено: /dev/ttyUSB0 (/dev/serial/by-id/usb-FTDI_X-if00-port0), FTDI "
      "FT232R USB UART",
      "Устройство отключено: /dev/ttyS0, встроенный порт 16550A"};
  EXPECT_EQ(log.events, expected);
}

}  // namespace
}  // namespace zelkora
