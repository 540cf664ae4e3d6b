#pragma once
// Reading the device tree of a machine for its serial devices: the nodes under /dev, the
// stable names under /dev/serial/by-id, and what sysfs says of each tty (the UART type of
// a ttyS port, the USB device an adapter belongs to). Everything is read below a root
// folder, "/" on the machine itself and a made-up tree in the tests; paths handed in and
// out are the machine's own ("/dev/ttyUSB0"), never prefixed with the root.

#include <map>
#include <string>
#include <vector>

#include "platform/SerialDevices.h"
#include "platform/linux/DevicePermissions.h"

namespace zelkora {

class SerialDeviceTree {
 public:
  explicit SerialDeviceTree(std::string root = "/",
                            UserCredentials who = UserCredentials::Current());

  // The path below the root where `path` ("/dev/ttyS0") is read.
  std::string host(const std::string& path) const;

  // Names of serial ports the program offers by themselves: ttyUSB*, ttyACM*, ttyS*.
  static bool IsSerialPortName(const std::string& name);
  // The order of the device list: USB, ACM, ttyS, then others, each by number.
  static bool ListsBefore(const std::string& nodeA, const std::string& nodeB);
  static void Sort(std::vector<SerialDeviceInfo>& devices);
  // The name of a UART type number as the kernel reports it; empty for 0 (no UART).
  static std::string UartName(int type);

  // Every /dev/serial/by-id link by the node it leads to.
  std::map<std::string, std::string> byIdLinks() const;
  // The UART type sysfs reports for tty `name`; -1 when it reports none.
  int uartType(const std::string& name) const;
  // Vendor, model and serial number of the USB device tty `name` belongs to.
  void readUsbAttributes(const std::string& name, SerialDeviceInfo& info) const;
  // Where `path` leads and whether this user may open it. A ttyS node without a UART
  // behind it is not present.
  DeviceAccess accessOf(const std::string& path) const;
  // The node `path` leads to after links; `path` itself when it leads nowhere.
  std::string resolve(const std::string& path) const;

 private:
  std::string root_;  // without a trailing slash; empty for the machine's own root
  DevicePermissions permissions_;
};

}  // namespace zelkora
