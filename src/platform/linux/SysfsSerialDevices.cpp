#include "platform/linux/SysfsSerialDevices.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <filesystem>
#include <set>

namespace zelkora {

namespace fs = std::filesystem;

SysfsSerialDevices::SysfsSerialDevices(std::string root, EventLoop* loop, UserCredentials who)
    : tree_(std::move(root), std::move(who)), loop_(loop) {}

SysfsSerialDevices::~SysfsSerialDevices() {
  stopWatching();
}

std::vector<SerialDeviceInfo> SysfsSerialDevices::list() {
  const std::map<std::string, std::string> byId = tree_.byIdLinks();
  std::set<std::string> names;
  std::error_code error;
  for (const fs::directory_entry& entry :
       fs::directory_iterator(tree_.host("/sys/class/tty"), error)) {
    const std::string name = entry.path().filename().string();
    if (SerialDeviceTree::IsSerialPortName(name)) names.insert(name);
  }
  // A device udev gave a stable name is a serial device whatever its driver calls it.
  for (const auto& [node, link] : byId) {
    const std::string name = fs::path(node).filename().string();
    if (fs::exists(tree_.host("/sys/class/tty/" + name), error)) names.insert(name);
  }

  std::vector<SerialDeviceInfo> devices;
  for (const std::string& name : names) {
    SerialDeviceInfo info;
    info.node = "/dev/" + name;
    if (!fs::exists(tree_.host(info.node), error)) continue;
    if (name.rfind("ttyS", 0) == 0) {
      info.uart = SerialDeviceTree::UartName(tree_.uartType(name));
      if (info.uart.empty()) continue;  // an empty slot, or nothing the kernel could tell
    } else {
      tree_.readUsbAttributes(name, info);
    }
    if (auto link = byId.find(info.node); link != byId.end()) info.byId = link->second;
    info.access = tree_.accessOf(info.node);
    devices.push_back(std::move(info));
  }
  SerialDeviceTree::Sort(devices);
  return devices;
}

void SysfsSerialDevices::watch(std::function<void()> changed) {
  stopWatching();
  changed_ = std::move(changed);
  if (!changed_ || loop_ == nullptr) return;
  inotify_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (inotify_ < 0) return;
  addFolderWatches();
  watch_ = loop_->watchFd(inotify_, EventLoop::Watch::Read, [this] {
    if (drainEvents() && changed_) changed_();
  });
}

void SysfsSerialDevices::addFolderWatches() {
  constexpr uint32_t kMask =
      IN_CREATE | IN_DELETE | IN_ATTRIB | IN_MOVED_FROM | IN_MOVED_TO | IN_ONLYDIR;
  // Adding a watch twice only renews it; the by-id folders come with the first device
  // that has a stable name.
  devWatch_ = ::inotify_add_watch(inotify_, tree_.host("/dev").c_str(), kMask);
  for (const char* folder : {"/dev/serial", "/dev/serial/by-id"}) {
    ::inotify_add_watch(inotify_, tree_.host(folder).c_str(), kMask);
  }
}

bool SysfsSerialDevices::drainEvents() {
  alignas(struct inotify_event) char buffer[4096];
  bool relevant = false;
  for (;;) {
    const ssize_t n = ::read(inotify_, buffer, sizeof buffer);
    if (n <= 0) break;
    for (ssize_t at = 0; at < n;) {
      const auto* event = reinterpret_cast<const struct inotify_event*>(buffer + at);
      const std::string name = event->len > 0 ? event->name : "";
      // Terminals and pseudo-terminals come and go in /dev all the time; only serial
      // nodes matter there, and everything in the by-id folders.
      if (event->wd != devWatch_ || name == "serial" || SerialDeviceTree::IsSerialPortName(name)) {
        relevant = true;
      }
      at += static_cast<ssize_t>(sizeof(struct inotify_event) + event->len);
    }
  }
  if (relevant) addFolderWatches();
  return relevant;
}

void SysfsSerialDevices::stopWatching() {
  if (inotify_ < 0) return;
  if (loop_ != nullptr) loop_->unwatchFd(watch_);
  ::close(inotify_);
  inotify_ = -1;
}

}  // namespace zelkora
