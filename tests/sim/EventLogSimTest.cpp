// The event log of a whole program in the simulated world: the lines of a run with a
// fault and an automatic restart, silence while nothing happens, the settings dialog's
// changes and devices that come and go while it is open.

#include <gtest/gtest.h>

#include "dialogs/ConfigDialog.h"
#include "dialogs/DeviceDialog.h"
#include "platform/ComDevices.h"
#include "sim/support/World.h"

namespace zelkora::sim {
namespace {

const std::string kModem = "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A9XYZ123-if00-port0";

// COM3 (port 1) is a USB adapter mapped by its stable name; COM4 (port 2) is /dev/ttyS3.
struct Logged {
  Logged() {
    w.settings().COM(1).Port = 2;
    w.settings().COM(2).Port = 3;
    w.settings().AutoStart = true;
    w.settings().AutoStartTime = 1;
    w.registry.setString("SOFTWARE\\Devodovazar\\Zelkora\\Ports", "COM3", kModem);
  }
  const std::vector<std::string>& events() { return w.eventLog.events; }
  World w;
};

TEST(EventLogSim, ARunWithAFaultAndARestartTellsWhatHappenedAndNothingMore) {
  Logged l;
  World& w = l.w;
  ASSERT_TRUE(w.start());
  w.advance(60000);
  EXPECT_TRUE(l.events().empty()) << "nothing happened yet";

  ASSERT_TRUE(w.on());
  w.modem.send(World::pattern(500, 1));
  w.terminal.send(World::pattern(300, 2));
  w.advance(2000);
  const size_t whileRunning = l.events().size();
  w.advance(10 * 60 * 1000);
  EXPECT_EQ(l.events().size(), whileRunning) << "a relay that runs is quiet";

  w.fault(1, comm::comEventFrame);
  w.loop.settle();  // the countdown runs in the dialog's loop, then the restart
  ASSERT_EQ(w.state(), RelayState::On);
  w.advance(1000);
  w.modem.send(World::pattern(100, 3));
  w.advance(2000);
  ASSERT_TRUE(w.click(World::Button::OFF));
  ASSERT_TRUE(w.runUntil([&] { return w.state() == RelayState::Off; }, 10000));

  const std::string start =
      "Связь включена: порт 1 COM3 (" + kModem +
      "), 9600 бит/с, 8N1, RTS/CTS; порт 2 COM4 (/dev/ttyS3), 9600 бит/с, 8N1, RTS/CTS; "
      "обмен в обе стороны";
  const std::vector<std::string> expected{
      start,
      "Фатальная ошибка порта COM3 (" + kModem +
          "): код 1004, «Произошла ошибка синхронизации !»; связь прервана",
      "Связь выключена; передано из COM3 в COM4: 500 байт, из COM4 в COM3: 300 байт",
      "Автоперезапуск через 5 с",
      "Автоперезапуск",
      start,
      "Связь выключается: слив буферов",
      "Связь выключена; передано из COM3 в COM4: 100 байт, из COM4 в COM3: 0 байт"};
  EXPECT_EQ(l.events(), expected);
  EXPECT_TRUE(w.eventLog.details.size() >= 2u) << "the buffers of each start";
}

TEST(EventLogSim, TheSettingsDialogRecordsWhatShapesTheRelayAndTheDevicesChosen) {
  Logged l;
  World& w = l.w;
  w.serialDevices.add("/dev/ttyUSB0", kModem);
  w.serialDevices.add("/dev/ttyS3").uart = "16550A";
  ASSERT_TRUE(w.start());
  // Cancel: nothing changed, nothing written.
  w.op.dialogScripts.push_back([](ModalDialog& d) {
    auto& config = static_cast<ConfigDialog&>(d);
    config.connectionPage.cboSpeed_Click(1, 13);
    config.cmdCancel_Click();
  });
  w.program.panelCommands.cmdConfig_Click();
  EXPECT_TRUE(l.events().empty());

  // A faster port 1, and COM4 (port 2) mapped to the USB adapter through the dialog.
  w.op.dialogScripts.push_back([&](ModalDialog& d) {
    auto& config = static_cast<ConfigDialog&>(d);
    config.connectionPage.chkLock_Click(false);
    config.connectionPage.cboSpeed_Click(1, 13);
    EXPECT_EQ(config.deviceRow.lblDevice(2).caption, "ttyS3: есть");
    w.op.dialogScripts.push_back([](ModalDialog& nested) {
      auto& device = static_cast<DeviceDialog&>(nested);
      ASSERT_EQ(device.lstDevices.items.size(), 3u) << "the default, then the devices found";
      EXPECT_EQ(device.lstDevices.items[1].substr(0, 12), "/dev/ttyUSB0");
      device.lstDevices_Click(1);
      device.cmdOK_Click();
    });
    config.cmdDevice_Click(2);
    EXPECT_EQ(config.deviceRow.lblDevice(2).caption, "ttyUSB0: есть");
    config.cmdOK_Click();
  });
  w.program.panelCommands.cmdConfig_Click();
  const std::vector<std::string> expected{
      "COM4 теперь " + kModem,
      "Настройки изменены: порт 1: 9600 бит/с, 8N1, RTS/CTS → 115200 бит/с, 8N1, RTS/CTS; "
      "буферы: 2048/4096 → 16384/32767"};
  EXPECT_EQ(l.events(), expected);
  EXPECT_EQ(MappedComDevice(w.registry, 4), kModem);
}

TEST(EventLogSim, DevicesThatComeAndGoAreRecordedAndTheOpenDialogFollowsThem) {
  Logged l;
  World& w = l.w;
  ASSERT_TRUE(w.start());
  w.op.dialogScripts.push_back([&](ModalDialog& d) {
    auto& config = static_cast<ConfigDialog&>(d);
    EXPECT_EQ(config.deviceRow.lblDevice(1).caption, "usb-FTDI_FT23…: нет");
    EXPECT_TRUE(config.deviceRow.lblDevice(1).warning);
    SerialDeviceInfo& plugged = w.serialDevices.add("/dev/ttyUSB0", kModem);
    plugged.vendor = "FTDI";
    w.serialDevices.paths[kModem] = plugged.access;
    w.serialDevices.changed();
    EXPECT_EQ(config.deviceRow.lblDevice(1).caption, "ttyUSB0: есть");
    EXPECT_FALSE(config.deviceRow.lblDevice(1).warning);
    config.cmdCancel_Click();
  });
  w.program.panelCommands.cmdConfig_Click();
  w.serialDevices.devices.clear();
  w.serialDevices.paths.clear();
  w.serialDevices.changed();
  const std::vector<std::string> expected{
      "Устройство подключено: /dev/ttyUSB0 (" + kModem + "), FTDI",
      "Устройство отключено: /dev/ttyUSB0 (" + kModem + "), FTDI"};
  EXPECT_EQ(l.events(), expected);
}

}  // namespace
}  // namespace zelkora::sim
