#include "platform/linux/UdevSerialDevices.h"

#include <libudev.h>
#include <unistd.h>

#include <cstring>
#include <map>

namespace zelkora {

namespace {

std::string text(const char* value) {
  return value != nullptr ? value : "";
}

// Releases a udev object at the end of a scope.
template <typename T, T* (*Unref)(T*)>
struct Held {
  T* object;
  ~Held() {
    if (object != nullptr) Unref(object);
  }
};

}  // namespace

UdevSerialDevices::UdevSerialDevices(EventLoop* loop, UserCredentials who)
    : tree_("/", std::move(who)), loop_(loop), udev_(udev_new()) {}

UdevSerialDevices::~UdevSerialDevices() {
  stopWatching();
  if (udev_ != nullptr) udev_unref(udev_);
}

bool UdevSerialDevices::Running() {
  return ::access("/run/udev/control", F_OK) == 0;
}

std::vector<SerialDeviceInfo> UdevSerialDevices::list() {
  std::vector<SerialDeviceInfo> devices;
  if (udev_ == nullptr) return devices;
  Held<udev_enumerate, udev_enumerate_unref> enumerate{udev_enumerate_new(udev_)};
  if (enumerate.object == nullptr) return devices;
  udev_enumerate_add_match_subsystem(enumerate.object, "tty");
  udev_enumerate_scan_devices(enumerate.object);
  // udev's own links where its database has them, else what /dev shows.
  const std::map<std::string, std::string> byIdOnDisk = tree_.byIdLinks();

  udev_list_entry* entry = nullptr;
  udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(enumerate.object)) {
    Held<udev_device, udev_device_unref> device{
        udev_device_new_from_syspath(udev_, udev_list_entry_get_name(entry))};
    if (device.object == nullptr) continue;
    const std::string name = text(udev_device_get_sysname(device.object));
    SerialDeviceInfo info;
    info.node = text(udev_device_get_devnode(device.object));
    if (info.node.empty()) continue;
    udev_list_entry* link = nullptr;
    udev_list_entry_foreach(link, udev_device_get_devlinks_list_entry(device.object)) {
      const std::string path = text(udev_list_entry_get_name(link));
      if (path.rfind("/dev/serial/by-id/", 0) == 0 && (info.byId.empty() || path < info.byId)) {
        info.byId = path;
      }
    }
    if (info.byId.empty()) {
      if (auto found = byIdOnDisk.find(info.node); found != byIdOnDisk.end()) {
        info.byId = found->second;
      }
    }
    if (!SerialDeviceTree::IsSerialPortName(name) && info.byId.empty()) continue;
    if (name.rfind("ttyS", 0) == 0) {
      const std::string type = text(udev_device_get_sysattr_value(device.object, "type"));
      info.uart = type.empty() ? "" : SerialDeviceTree::UartName(std::atoi(type.c_str()));
      if (info.uart.empty()) continue;  // an empty slot
    } else if (udev_device* usb = udev_device_get_parent_with_subsystem_devtype(
                   device.object, "usb", "usb_device")) {
      // The parent belongs to the child; it is released with it.
      info.vendor = text(udev_device_get_sysattr_value(usb, "manufacturer"));
      info.model = text(udev_device_get_sysattr_value(usb, "product"));
      info.serial = text(udev_device_get_sysattr_value(usb, "serial"));
      if (info.vendor.empty()) info.vendor = text(udev_device_get_sysattr_value(usb, "idVendor"));
      if (info.model.empty()) info.model = text(udev_device_get_sysattr_value(usb, "idProduct"));
    }
    info.access = tree_.accessOf(info.node);
    if (!info.access.present) continue;
    devices.push_back(std::move(info));
  }
  SerialDeviceTree::Sort(devices);
  return devices;
}

void UdevSerialDevices::watch(std::function<void()> changed) {
  stopWatching();
  changed_ = std::move(changed);
  if (!changed_ || loop_ == nullptr || udev_ == nullptr) return;
  // Events from udev, not from the kernel: they come once the nodes, links and
  // permissions are in place.
  monitor_ = udev_monitor_new_from_netlink(udev_, "udev");
  if (monitor_ == nullptr) return;
  if (udev_monitor_filter_add_match_subsystem_devtype(monitor_, "tty", nullptr) < 0 ||
      udev_monitor_enable_receiving(monitor_) < 0) {
    stopWatching();
    return;
  }
  watch_ = loop_->watchFd(udev_monitor_get_fd(monitor_), EventLoop::Watch::Read, [this] {
    bool any = false;
    while (udev_device* device = udev_monitor_receive_device(monitor_)) {
      udev_device_unref(device);
      any = true;
    }
    if (any && changed_) changed_();
  });
}

void UdevSerialDevices::stopWatching() {
  if (monitor_ == nullptr) return;
  if (loop_ != nullptr && watch_ != 0) loop_->unwatchFd(watch_);
  watch_ = 0;
  udev_monitor_unref(monitor_);
  monitor_ = nullptr;
}

}  // namespace zelkora
