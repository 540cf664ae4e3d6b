#pragma once
// Serial devices for tests: a list the test sets, paths it declares present or closed to
// the user, and a watch it can fire.

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/SerialDevices.h"

namespace zelkora::test {

class FakeSerialDevices : public SerialDevices {
 public:
  std::vector<SerialDeviceInfo> list() override { return devices; }
  DeviceAccess accessOf(const std::string& path) override {
    if (auto found = paths.find(path); found != paths.end()) return found->second;
    for (const SerialDeviceInfo& d : devices) {
      if (d.node == path || d.byId == path) return d.access;
    }
    return DeviceAccess{false, false, path, ""};
  }
  void watch(std::function<void()> changed) override { watcher = std::move(changed); }

  // A device of the list, present; `byId` may be empty.
  SerialDeviceInfo& add(const std::string& node, const std::string& byId = "",
                        bool accessible = true, const std::string& group = "dialout") {
    SerialDeviceInfo d;
    d.node = node;
    d.byId = byId;
    d.access = DeviceAccess{true, accessible, node, group};
    devices.push_back(d);
    return devices.back();
  }
  // Devices came or went: the watcher learns of it, as from the event loop.
  void changed() {
    if (watcher) watcher();
  }

  std::vector<SerialDeviceInfo> devices;
  // Paths that are not in the list but lead somewhere (a pseudo-terminal, an empty slot).
  std::map<std::string, DeviceAccess> paths;
  std::function<void()> watcher;
};

}  // namespace zelkora::test
