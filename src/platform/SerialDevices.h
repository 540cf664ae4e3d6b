#pragma once
// The serial devices of the machine: which are there, what they are, whether this user
// may open them, and a call when one comes or goes.

#include <functional>
#include <string>
#include <vector>

namespace zelkora {

// Whether the user may open a device node, and why not.
struct DeviceAccess {
  bool present = false;     // the node is there (and, for a ttyS slot, a UART behind it)
  bool accessible = false;  // this user may open it for reading and writing
  std::string node;         // the node a path leads to, after links ("/dev/ttyUSB0")
  std::string group;        // the node's group ("dialout"); empty when unknown
  bool network = false;     // the path is the address of a serial port on a device server
};

struct SerialDeviceInfo {
  std::string node;  // "/dev/ttyUSB0"
  // The stable name under /dev/serial/by-id that leads to the node; empty when there is
  // none (built-in UARTs have none). A mapping to it survives a replug and renumbering.
  std::string byId;
  // From the USB device the port belongs to; empty for built-in UARTs.
  std::string vendor;  // "FTDI"
  std::string model;   // "FT232R USB UART"
  std::string serial;  // "A9XYZ123"
  // The UART type the kernel found behind a ttyS node ("16550A"); empty for USB devices.
  std::string uart;
  DeviceAccess access;

  // The name to store for this device: the stable one where there is one.
  const std::string& preferredPath() const { return byId.empty() ? node : byId; }
};

class SerialDevices {
 public:
  virtual ~SerialDevices() = default;
  // The serial devices present now: USB serial adapters, modems of the ACM class, and
  // the ttyS ports that have a UART behind them (most ttyS nodes of a PC are empty
  // slots). In a stable order: USB, ACM, then ttyS, each by number.
  virtual std::vector<SerialDeviceInfo> list() = 0;
  // What any device path leads to now: a by-id link, a node, a pseudo-terminal.
  virtual DeviceAccess accessOf(const std::string& path) = 0;
  // `changed` runs on the event thread after devices came or went; an empty function
  // stops watching.
  virtual void watch(std::function<void()> changed) = 0;
};

}  // namespace zelkora
