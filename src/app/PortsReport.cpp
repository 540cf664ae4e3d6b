/*
 * Builds the text of --ports in two sections, each saying "нет" when empty. The first lists the
 * COM names from 1 to ComCount that are mapped or have a present device; the second lists the
 * serial devices that none of those names reach. Along the way it collects the groups of devices
 * that are present but not accessible, and it ends with one hint per group.
 */
#include "app/PortsReport.h"

#include <set>

#include "model/DeviceTexts.h"

namespace zelkora {

namespace {

// "<path> — <state>; <description>"
std::string deviceLine(const std::string& path, const DeviceAccess& access,
                       const SerialDeviceInfo& device) {
  std::string line = device_texts::Path(path, access) + " — " + device_texts::State(access);
  const std::string description =
      device.node.empty() ? std::string() : device_texts::Description(device);
  if (!description.empty()) line += "; " + description;
  return line;
}

}  // namespace

std::string PortsReport(const ComDeviceDirectory& directory) {
  std::string text = "COM-имена:\n";
  std::set<std::string> namedNodes;
  std::set<std::string> closedGroups;
  bool anyPort = false;
  for (int com = 1; com <= ComDeviceDirectory::ComCount; ++com) {
    const ComDeviceDirectory::Port port = directory.port(com);
    if (!port.mapped && !port.access.present) continue;
    anyPort = true;
    // Nodes named here are skipped in the second section, so no device is listed twice.
    if (port.access.present) namedNodes.insert(port.access.node);
    if (port.access.present && !port.access.accessible) closedGroups.insert(port.access.group);
    std::string name = "COM" + std::to_string(com);
    name.resize(7, ' ');
    text += "  " + name + deviceLine(port.path, port.access, port.device) + "\n";
  }
  if (!anyPort) text += "  нет\n";

  text += "Устройства без COM-имени:\n";
  bool anyDevice = false;
  for (const SerialDeviceInfo& device : directory.devices()) {
    if (namedNodes.count(device.node) != 0) continue;
    anyDevice = true;
    if (!device.access.accessible) closedGroups.insert(device.access.group);
    text += "  " + deviceLine(device.preferredPath(), device.access, device) + "\n";
  }
  if (!anyDevice) text += "  нет\n";

  // The set gives each group once, in sorted order; an empty group name gets no hint.
  for (const std::string& group : closedGroups) {
    if (!group.empty()) text += device_texts::GroupHint(group) + "\n";
  }
  return text;
}

}  // namespace zelkora
