// The devices of the ports in the settings window as the operator uses them: each
// column's device with its tooltip, every COM item's tooltip, the device window opened
// from the column's button, a double click in its list choosing the device, and OK of
// the settings writing the mapping; the address of a network port typed into the device
// window instead.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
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

// Keys as the operator presses them: the text replaces what is selected.
void type(QLineEdit& edit, const QString& text) {
  for (const QChar c : text) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QCoreApplication::sendEvent(&edit, &press);
  }
}

void pressEnter(QLineEdit& edit) {
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QCoreApplication::sendEvent(&edit, &press);
}

// The relay on, so that the settings open at once; the devices are each test's.
class DeviceWindows : public ::testing::Test {
 protected:
  DeviceWindows() {
    world.settings().SaveCplON = false;
    world.settings().CplON = true;
  }
  UiWorld world;
};

TEST_F(DeviceWindows, TheColumnsShowTheirDevicesAndTheDeviceWindowMapsTheComName) {
  SerialDeviceInfo& usb = world.serialDevices.add("/dev/ttyUSB0", kAdapter);
  usb.vendor = "FTDI";
  usb.model = "FT232R USB UART";
  world.serialDevices.add("/dev/ttyS0").uart = "16550A";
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

TEST_F(DeviceWindows, AnAddressTypedIntoTheDeviceWindowMapsTheComNameToANetworkPort) {
  world.serialDevices.add("/dev/ttyS0").uart = "16550A";
  ASSERT_TRUE(world.start());

  bool deviceShown = false;
  world.onDialog([&](ModalDialog&, DialogWindow& window) {
    world.onDialog([&](ModalDialog&, DialogWindow& device) {
      deviceShown = true;
      // Every control inside the window, none over another, the field's caption whole.
      const QList<QWidget*> controls = device.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
      for (QWidget* a : controls) {
        EXPECT_TRUE(device.rect().contains(a->geometry())) << a->objectName().toStdString();
        for (QWidget* b : controls) {
          EXPECT_TRUE(a == b || !a->geometry().intersects(b->geometry()))
              << a->objectName().toStdString() << " over " << b->objectName().toStdString();
        }
      }
      QLabel& caption = find<QLabel>(device, "lblAddress");
      EXPECT_LE(caption.fontMetrics().horizontalAdvance(caption.text()),
                caption.contentsRect().width());

      QLineEdit& address = find<QLineEdit>(device, "txtAddress");
      QListWidget& list = find<QListWidget>(device, "lstDevices");
      QLabel& info = find<QLabel>(device, "lblInfo");
      QPushButton& ok = find<QPushButton>(device, "cmdOK");
      EXPECT_EQ(list.currentRow(), 0);
      type(address, "tcp://ts1.plant:0");
      EXPECT_EQ(address.text().toStdString(), "tcp://ts1.plant:0") << "typing is not undone";
      EXPECT_EQ(list.currentRow(), -1);
      EXPECT_FALSE(ok.isEnabled());
      EXPECT_EQ(info.palette().color(QPalette::WindowText), UiLook::warningColour());
      EXPECT_EQ(info.text().toStdString().rfind("Номер порта в адресе — число от 1 до 65535.", 0),
                0u);
      pressEnter(address);
      EXPECT_TRUE(device.isVisible()) << "Enter does nothing while the address is wrong";

      QKeyEvent backspace(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
      QCoreApplication::sendEvent(&address, &backspace);
      type(address, "4001");
      EXPECT_TRUE(ok.isEnabled());
      EXPECT_NE(info.palette().color(QPalette::WindowText), UiLook::warningColour());
      EXPECT_EQ(info.text().toStdString(),
                "COM2 будет открывать tcp://ts1.plant:4001.\nЭто сетевой порт: соединение с "
                "сервером устанавливается при включении связи.");
      pressEnter(address);
    });
    find<QPushButton>(window, "cmdDevice1").click();
    EXPECT_EQ(find<QLabel>(window, "lblDevice1").text().toStdString(), "tcp://ts1.pla…: сеть");
    find<QPushButton>(window, "cmdOK").click();
  });
  ASSERT_TRUE(world.press("cmdConfig"));
  EXPECT_TRUE(deviceShown);
  EXPECT_EQ(MappedComDevice(world.registry, 2), "tcp://ts1.plant:4001");
}

}  // namespace
}  // namespace zelkora::test
