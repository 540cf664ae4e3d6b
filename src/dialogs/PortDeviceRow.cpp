#include "dialogs/PortDeviceRow.h"

#include "model/DeviceTexts.h"
#include "platform/ComDevices.h"

namespace zelkora {

PortDeviceRow::PortDeviceRow(ConfigPageContext& context, ComDeviceDirectory& directory,
                             EventLog& log)
    : ctx_(context), directory_(directory), log_(log) {}

void PortDeviceRow::Load() {
  for (int com = 1; com <= ComDeviceDirectory::ComCount; ++com) {
    mappings[com] = stored_[com] = directory_.mapping(com);
  }
}

std::string PortDeviceRow::ShortText(const ComDeviceDirectory::Port& port) {
  std::string name = port.access.present ? port.access.node : port.path;
  for (const char* folder : {"/dev/serial/by-id/", "/dev/"}) {
    const std::string prefix = folder;
    if (name.rfind(prefix, 0) == 0) {
      name = name.substr(prefix.size());
      break;
    }
  }
  // Stable names are long; the column is not.
  if (name.size() > 14) name = name.substr(0, 13) + "…";
  const char* state = port.access.network      ? "сеть"
                      : !port.access.present   ? "нет"
                      : port.access.accessible ? "есть"
                                               : "нет прав";
  return name + ": " + state;
}

std::string PortDeviceRow::LongText(const ComDeviceDirectory::Port& port) {
  std::string text = "COM" + std::to_string(port.com) + ": " +
                     device_texts::Path(port.path, port.access) +
                     (port.mapped ? "" : " (по умолчанию)");
  if (!port.device.node.empty()) {
    const std::string description = device_texts::Description(port.device);
    if (!description.empty()) text += "\n" + description;
  }
  return text + "\n" + device_texts::State(port.access);
}

void PortDeviceRow::Refresh(PortPair<ComboBox>& cboPort) {
  std::map<int, ComDeviceDirectory::Port> ports;
  for (int com = 1; com <= ComDeviceDirectory::ComCount; ++com) {
    ports[com] = directory_.port(com, mappings[com]);
  }
  for (int n = 1; n <= 2; ++n) {
    ComboBox& box = cboPort(n);
    box.itemToolTips.resize(box.items.size());
    for (size_t item = 0; item < box.items.size(); ++item) {
      const int com = static_cast<int>(item) + 1;
      if (ports.count(com) != 0) box.itemToolTips[item] = LongText(ports[com]);
    }
    const int chosen = box.index + 1;
    if (ports.count(chosen) == 0) {
      lblDevice(n) = Label{};
      cmdDevice(n).enabled = false;
      continue;
    }
    const ComDeviceDirectory::Port& port = ports[chosen];
    box.toolTip = LongText(port);
    lblDevice(n).caption = ShortText(port);
    lblDevice(n).toolTip = box.toolTip;
    lblDevice(n).warning = !port.access.accessible && !port.access.network;
    cmdDevice(n).enabled = true;
  }
}

void PortDeviceRow::cmdDevice_Click(int n, int com) {
  if (n < 1 || n > 2 || com < 1 || com > ComDeviceDirectory::ComCount) return;
  DeviceDialog dialog(directory_, com, mappings[com]);
  open_ = &dialog;
  ctx_.op.ShowModal(dialog);
  open_ = nullptr;
  if (dialog.accepted) mappings[com] = dialog.chosen;
  ctx_.changed();
}

void PortDeviceRow::DevicesChanged() {
  if (open_ != nullptr) open_->DevicesChanged();
  ctx_.changed();
}

void PortDeviceRow::Store() {
  for (const auto& [com, path] : mappings) {
    if (stored_[com] == path) continue;
    if (!directory_.setMapping(com, path)) continue;
    stored_[com] = path;
    const std::string name = "COM" + std::to_string(com);
    log_.event(EventLog::Topic::Settings,
               path.empty() ? name + " снова " + DefaultComDevice(com) : name + " теперь " + path);
  }
}

}  // namespace zelkora
