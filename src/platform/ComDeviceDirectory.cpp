#include "platform/ComDeviceDirectory.h"

#include "platform/ComDevices.h"
#include "platform/NetworkAddress.h"

namespace zelkora {

ComDeviceDirectory::ComDeviceDirectory(Registry& registry, SerialDevices& devices)
    : registry_(registry), source_(devices) {
  refresh();
}

ComDeviceDirectory::~ComDeviceDirectory() {
  if (following_) source_.watch(nullptr);
}

void ComDeviceDirectory::refresh() {
  devices_ = source_.list();
}

void ComDeviceDirectory::follow(
    std::function<void(const std::vector<SerialDeviceInfo>& before)> changed) {
  following_ = true;
  source_.watch([this, changed = std::move(changed)] {
    const std::vector<SerialDeviceInfo> before = devices_;
    refresh();
    if (changed) changed(before);
    if (viewer) viewer();
  });
}

ComDeviceDirectory::Port ComDeviceDirectory::port(int com, const std::string& mappedPath) const {
  Port p;
  p.com = com;
  p.mapped = !mappedPath.empty();
  p.path = p.mapped ? mappedPath : DefaultComDevice(com);
  // An address is no node of this machine: the connection is made at each open.
  if (NetworkAddress::looksLikeOne(p.path)) {
    p.access.network = true;
    return p;
  }
  p.access = source_.accessOf(p.path);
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

}  // namespace zelkora
