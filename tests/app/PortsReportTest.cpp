// What `zelkora --ports` prints for a machine with mapped, default and unnamed devices.

#include "app/PortsReport.h"

#include <gtest/gtest.h>

#include "platform/ComDevices.h"
#include "support/FakeSerialDevices.h"
#include "support/MemoryRegistry.h"

namespace zelkora {
namespace {

// Named ports come first in COM order, then the devices that no name points at. Then comes one
// line on joining the dialout group, because a named device denies access. COM4's empty mapping
// falls back to /dev/ttyS3, as COM1 uses /dev/ttyS0. A path with no device reads as missing, and a
// network address is reported without being checked.
TEST(PortsReport, NamedPortsThenUnnamedDevicesThenWhatToDoAboutAccess) {
  test::MemoryRegistry registry;
  test::FakeSerialDevices devices;
  const std::string ftdi = "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A9XYZ123-if00-port0";
  SerialDeviceInfo& usb = devices.add("/dev/ttyUSB0", ftdi, false);
  usb.vendor = "FTDI";
  usb.model = "FT232R USB UART";
  usb.serial = "A9XYZ123";
  devices.add("/dev/ttyACM0", "/dev/serial/by-id/usb-Arduino_Uno_7563331-if00").model =
      "Arduino Uno";
  devices.add("/dev/ttyS0").uart = "16550A";
  devices.add("/dev/ttyS3").uart = "16550A";
  // Marks the by-id path as present but not openable without the dialout group, resolving to
  // /dev/ttyUSB0. The report turns this into its no-access note.
  devices.paths[ftdi] = DeviceAccess{true, false, "/dev/ttyUSB0", "dialout"};
  devices.paths["/dev/pts/7"] = DeviceAccess{true, true, "/dev/pts/7", "tty"};
  SetComDevice(registry, 2, ftdi);
  SetComDevice(registry, 3, "/dev/pts/7");
  SetComDevice(registry, 5, "/dev/ttyUSB4");              // unplugged
  SetComDevice(registry, 4, "");                          // taken back: COM4 is /dev/ttyS3 again
  SetComDevice(registry, 6, "rfc2217://ts1.plant:4001");  // a device server's port

  const std::string report = PortsReport(ComDeviceDirectory(registry, devices));
  EXPECT_EQ(
      report,
      "COM-имена:\n"
      "  COM1   /dev/ttyS0 — есть, доступ есть; встроенный порт 16550A\n"
      "  COM2   " +
          ftdi +
          " → /dev/ttyUSB0 — есть, нет доступа (нужна группа dialout); "
          "FTDI FT232R USB UART, № A9XYZ123\n"
          "  COM3   /dev/pts/7 — есть, доступ есть\n"
          "  COM4   /dev/ttyS3 — есть, доступ есть; встроенный порт 16550A\n"
          "  COM5   /dev/ttyUSB4 — нет устройства\n"
          "  COM6   rfc2217://ts1.plant:4001 — сетевой порт, соединение при включении связи\n"
          "Устройства без COM-имени:\n"
          "  /dev/serial/by-id/usb-Arduino_Uno_7563331-if00 → /dev/ttyACM0 — есть, доступ есть; "
          "Arduino Uno\n"
          "Чтобы открывать порты группы dialout, добавьте себя в неё: sudo usermod -aG "
          "dialout $USER, затем выйдите из сеанса и войдите снова.\n");
}

// With no mappings and no devices, both sections read нет and the group advice is left out.
TEST(PortsReport, NothingNamedAndNothingFound) {
  test::MemoryRegistry registry;
  test::FakeSerialDevices devices;
  EXPECT_EQ(PortsReport(ComDeviceDirectory(registry, devices)),
            "COM-имена:\n  нет\nУстройства без COM-имени:\n  нет\n");
}

}  // namespace
}  // namespace zelkora
