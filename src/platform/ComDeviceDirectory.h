#pragma once
// What the COM names stand for on this machine: the device each one opens, whether it is
// there and whether this user may open it, and the serial devices found, with the texts
// the settings dialog and the command line show of them. The Ports key of the registry
// says which device a COM name opens; a name it leaves alone opens /dev/ttyS(n-1).

#include <functional>
#include <string>
#include <vector>

#include "platform/Registry.h"
#include "platform/SerialDevices.h"

namespace zelkora {

class ComDeviceDirectory {
 public:
  static constexpr int ComCount = 16;

  ComDeviceDirectory(Registry& registry, SerialDevices& devices);
  ~ComDeviceDirectory();
  ComDeviceDirectory(const ComDeviceDirectory&) = delete;
  ComDeviceDirectory& operator=(const ComDeviceDirectory&) = delete;

  struct Port {
    int com = 0;
    std::string path;     // what COMn opens
    bool mapped = false;  // the Ports key (or the edit in progress) names the device
    DeviceAccess access;
    // The device of the list the path leads to; empty node when none does.
    SerialDeviceInfo device;
  };

  // Lists the devices afresh (at construction and whenever they came or went).
  void refresh();
  // Follows the devices that come and go: lists them afresh, then tells `changed` what
  // was there before, then the viewer.
  void follow(std::function<void(const std::vector<SerialDeviceInfo>& before)> changed);
  // Whoever shows the devices now (an open dialog); told after every change.
  std::function<void()> viewer;
  const std::vector<SerialDeviceInfo>& devices() const { return devices_; }
  // COMn opening `mappedPath`, or its default device when that is empty.
  Port port(int com, const std::string& mappedPath) const;
  // COMn as the Ports key names it now.
  Port port(int com) const;
  // The device named in the Ports key for COMn; empty when none is.
  std::string mapping(int com) const;
  bool setMapping(int com, const std::string& path);
  SerialDevices& source() { return source_; }

 private:
  Registry& registry_;
  SerialDevices& source_;
  std::vector<SerialDeviceInfo> devices_;
  bool following_ = false;
};

}  // namespace zelkora
