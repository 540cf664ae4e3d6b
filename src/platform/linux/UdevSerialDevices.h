#pragma once
// The serial devices as udev knows them: enumerated through libudev, with the stable
// by-id names udev gave them and the attributes of the USB device each belongs to, and a
// udev monitor that reports devices coming and going once udev has set them up (their
// nodes and links made, their group set). Used where udev runs.

#include <functional>
#include <string>

#include "platform/EventLoop.h"
#include "platform/SerialDevices.h"
#include "platform/linux/SerialDeviceTree.h"

struct udev;
struct udev_monitor;

namespace zelkora {

class UdevSerialDevices : public SerialDevices {
 public:
  explicit UdevSerialDevices(EventLoop* loop = nullptr,
                             UserCredentials who = UserCredentials::Current());
  ~UdevSerialDevices() override;
  UdevSerialDevices(const UdevSerialDevices&) = delete;
  UdevSerialDevices& operator=(const UdevSerialDevices&) = delete;

  // Whether udev runs on this machine (its control socket is there).
  static bool Running();

  std::vector<SerialDeviceInfo> list() override;
  DeviceAccess accessOf(const std::string& path) override { return tree_.accessOf(path); }
  void watch(std::function<void()> changed) override;

 private:
  void stopWatching();

  SerialDeviceTree tree_;
  EventLoop* loop_;
  struct udev* udev_ = nullptr;
  struct udev_monitor* monitor_ = nullptr;
  EventLoop::WatchId watch_ = 0;
  std::function<void()> changed_;
};

}  // namespace zelkora
