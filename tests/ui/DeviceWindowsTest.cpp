// The devices of the ports in the settings window as the operator uses them: each
// column's device with its tooltip, every COM item's tooltip, the device window opened
// from the column's button, a double click in its list choosing the device, and OK of
// the settings writing the mapping.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include "UiWorld.h"
#include "platform/ComDevices.h"
#include "ui/UiLook.h"
#include "ui/frmConfig.h"
#include "ui/frmDevice.h"

namespace zelkora::test {
namespace {

const std::string kAdapter = "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A9XYZ123-if00-port0";

template <class W>
W& find(QWidget& w, const char* name) {
  auto* widget = w.findChild<W*>(name);
  if (widget == nullptr) throw std::runtime_error(std::string("no control ") + name);
  return *widget;
}

TEST(DeviceWindows, TheColumnsShowTheirDevicesAndTheDeviceWindowMapsTheComName) {
  UiWorld world;
  SerialDeviceInfo& usb = world.serialDevices.add("/dev/ttyUSB0", kAdapter);
  usb.vendor = "FTDI";
  usb.model = "FT232R USB UART";
  world.serialDevices.add("/dev/ttyS0").uart = "16550A";
  world.settings().SaveCplON = false;
  world.settings().CplON = true;
  ASSERT_TRUE(world.start());

  bool deviceShown = false;
  world.onDialog([&](ModalDialog&, DialogWindow& window) {
    auto& settings = static_cast<frmConfig&>(window);
    QLabel& device1 = find<QLabel>(settings, "lblDevice1");
    QLabel& device2 = find<QLabel>(settings, "lblDevice2");
    EXPECT_EQ(device1.text().toStdString(), "ttyS1: нет");
    EXPECT_EQ(device1.palette().color(QPalette::WindowText), UiLook::warningColour());
    EXPECT_EQ(device2.text().toStdString(), "ttyS2: нет");
    EXPECT_EQ(device1.toolTip().toStdString(), "COM2: /dev/ttyS1 (по умолчанию)\nнет устройства");
    QComboBox& port1 = find<QComboBox>(settings, "cboPort1");
    EXPECT_EQ(port1.itemData(0, Qt::ToolTipRole).toString().toStdString(),
              "COM1: /dev/ttyS0 (по умолчанию)\nвстроенный порт 16550A\nесть, доступ есть");
    EXPECT_EQ(find<QPushButton>(settings, "cmdDevice1").text().toStdString(), "Устройство...");

    world.onDialog([&](ModalDialog&, DialogWindow& shown) {
      deviceShown = true;
      auto& device = static_cast<frmDevice&>(shown);
      EXPECT_EQ(device.windowTitle().toStdString(), "Zelkora® - Устройство порта COM2");
      QListWidget& list = find<QListWidget>(device, "lstDevices");
      ASSERT_EQ(list.count(), 3);
      EXPECT_EQ(list.currentRow(), 0);
      EXPECT_EQ(list.item(1)->text().toStdString(),
                "/dev/ttyUSB0 — FTDI FT232R USB UART — есть, доступ есть");
      emit list.itemDoubleClicked(list.item(1));
    });
    find<QPushButton>(settings, "cmdDevice1").click();
    EXPECT_EQ(device1.text().toStdString(), "ttyUSB0: есть");
    EXPECT_NE(device1.palette().color(QPalette::WindowText), UiLook::warningColour());
    EXPECT_EQ(MappedComDevice(world.registry, 2), "") << "written at OK, not before";
    find<QPushButton>(settings, "cmdOK").click();
  });
  ASSERT_TRUE(world.press("cmdConfig"));
  EXPECT_TRUE(deviceShown);
  EXPECT_EQ(MappedComDevice(world.registry, 2), kAdapter);
}

}  // namespace
}  // namespace zelkora::test
