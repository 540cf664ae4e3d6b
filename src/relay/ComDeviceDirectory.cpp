/*
 * Resolves each COM number to the serial device path it opens, which is the stored mapping when
 * there is one and a default path otherwise, and pairs that path with its access state and its
 * entry in the device list. The constructor takes one snapshot of the list. refresh replaces that
 * snapshot, so port() matches against whatever was listed last. Static helpers turn a device, an
 * access state or a path into display text.
 */
#include "relay/ComDeviceDirectory.h"

#include "platform/ComDevices.h"

namespace zelkora {

ComDeviceDirectory::ComDeviceDirectory(Registry& registry, SerialDevices& devices)
    : registry_(registry), source_(devices) {
  refresh();
}

void ComDeviceDirectory::refresh() {
  devices_ = source_.list();
}

ComDeviceDirectory::Port ComDeviceDirectory::port(int com, const std::string& mappedPath) const {
  Port p;
  p.com = com;
  // An empty mapping counts as unmapped, and the port falls back to the default device for that
  // COM number.
  p.mapped = !mappedPath.empty();
  p.path = p.mapped ? mappedPath : DefaultComDevice(com);
  p.access = source_.accessOf(p.path);
  // Devices are matched on the node the path resolved to, so a symlinked path still finds its
  // device. If several entries share the node, the last one wins. With no match, or an absent
  // path, device stays default-constructed.
  for (const SerialDeviceInfo& d : devices_) {
    if (p.access.present && d.node == p.access.node) p.device = d;
  }
  return p;
}

ComDeviceDirectory::Port ComDeviceDirectory::port(int com) const {
  return port(com, mapping(com));
}

std::string ComDeviceDirectory::mapping(int com) const {
  return MappedComDevice(registry_, com);
}

bool ComDeviceDirectory::setMapping(int com, const std::string& path) {
  return SetComDevice(registry_, com, path);
}

std::string ComDeviceDirectory::Description(const SerialDeviceInfo& device) {
  // A built-in UART is described by its UART name alone, and vendor, model and serial are ignored.
  if (!device.uart.empty()) return "встроенный порт " + device.uart;
  std::string text = device.vendor;
  // A separator is added only after existing text. For example, an empty vendor with model "X" and
  // serial "7" gives "X, № 7", and all fields empty gives "".
  if (!device.model.empty()) text += (text.empty() ? "" : " ") + device.model;
  if (!device.serial.empty()) text += (text.empty() ? "№ " : ", № ") + device.serial;
  return text;
}

std::string ComDeviceDirectory::StateText(const DeviceAccess& access) {
  if (!access.present) return "нет устройства";
  if (access.accessible) return "есть, доступ есть";
  return access.group.empty() ? "есть, нет доступа"
                              : "есть, нет доступа (нужна группа " + access.group + ")";
}

std::string ComDeviceDirectory::PathText(const std::string& path, const DeviceAccess& access) {
  // The arrow form appears only when the resolved node differs from the path, as with a by-id link
  // that resolves to its tty node.
  if (!access.present || access.node.empty() || access.node == path) return path;
  return path + " → " + access.node;
}

std::string ComDeviceDirectory::GroupHint(const std::string& group) {
  return "Чтобы открывать порты группы " + group + ", добавьте себя в неё: sudo adduser $USER " +
         group + ", затем войдите в систему заново.";
}

}  // namespace zelkora
