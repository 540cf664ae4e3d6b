#pragma once
// The serial devices as sysfs and /dev show them, for a machine without udev (a
// container, a minimal system): the ttys of sysfs with a node under /dev, the by-id links
// beside them, and inotify on /dev to learn of devices that come and go.

#include <functional>
#include <memory>
#include <string>

#include "platform/EventLoop.h"
#include "platform/SerialDevices.h"
#include "platform/linux/SerialDeviceTree.h"

namespace zelkora {

class SysfsSerialDevices : public SerialDevices {
 public:
  // `root`: "/" on the machine; a made-up tree in the tests. `loop` is needed for watch.
  explicit SysfsSerialDevices(std::string root = "/", EventLoop* loop = nullptr,
                              UserCredentials who = UserCredentials::Current());
  ~SysfsSerialDevices() override;
  SysfsSerialDevices(const SysfsSerialDevices&) = delete;
  SysfsSerialDevices& operator=(const SysfsSerialDevices&) = delete;

  std::vector<SerialDeviceInfo> list() override;
  DeviceAccess accessOf(const std::string& path) override { return tree_.accessOf(path); }
  void watch(std::function<void()> changed) override;

 private:
  void stopWatching();
  // Reads what inotify has; true when something of interest to the list changed.
  bool drainEvents();
  void addFolderWatches();

  SerialDeviceTree tree_;
  EventLoop* loop_;
  std::function<void()> changed_;
  int inotify_ = -1;
  int devWatch_ = -1;  // the inotify watch of /dev itself
  EventLoop::WatchId watch_ = 0;
};

}  // namespace zelkora
