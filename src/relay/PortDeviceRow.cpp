/*
 * This is the settings-page row that shows what device each of the two chosen COM ports opens, and
 * lets the user change a port's mapping. Load reads the stored mappings into both mappings (the
 * edited copy) and stored_ (the last saved copy). Refresh resolves the edited copy through the
 * directory to fill tooltips and labels. cmdDevice_Click edits one mapping through a modal dialog.
 * Store writes back only the entries that differ. open_ points at the dialog only while it is
 * shown, so DevicesChanged can forward to it.
 */
#include "relay/PortDeviceRow.h"

#include "relay/DeviceTexts.h"
#include "relay/RelayEvents.h"

namespace zelkora {

PortDeviceRow::PortDeviceRow(ConfigPageContext& context, ComDeviceDirectory& directory)
    : ctx_(context), directory_(directory) {}

void PortDeviceRow::Load() {
  for (int com = 1; com <= ComDeviceDirectory::ComCount; ++com) {
    // Both copies start equal, so Store writes nothing until something is edited.
    mappings[com] = stored_[com] = directory_.mapping(com);
  }
}

std::string PortDeviceRow::ShortText(const ComDeviceDirectory::Port& port) {
  std::string name = port.access.present ? port.access.node : port.path;
  // Only the first matching prefix is stripped. The by-id folder is tried first because it also
  // starts with "/dev/".
  for (const char* folder : {"/dev/serial/by-id/", "/dev/"}) {
    const std::string prefix = folder;
    if (name.rfind(prefix, 0) == 0) {
      name = name.substr(prefix.size());
      break;
    }
  }
  // Stable names are long; the column is not.
  if (name.size() > 14) name = name.substr(0, 13) + "…";
  const char* state = !port.access.present ? "нет" : port.access.accessible ? "есть" : "нет прав";
  return name + ": " + state;
}

std::string PortDeviceRow::LongText(const ComDeviceDirectory::Port& port) {
  std::string text = "COM" + std::to_string(port.com) + ": " +
                     device_texts::Path(port.path, port.access) +
                     (port.mapped ? "" : " (по умолчанию)");
  // A description is added only when the directory matched a device to the port.
  if (!port.device.node.empty()) {
    const std::string description = device_texts::Description(port.device);
    if (!description.empty()) text += "\n" + description;
  }
  return text + "\n" + device_texts::State(port.access);
}

void PortDeviceRow::Refresh(std::array<ComboBox, 2>& cboPort) {
  std::map<int, ComDeviceDirectory::Port> ports;
  for (int com = 1; com <= ComDeviceDirectory::ComCount; ++com) {
    // The edited mappings are used, not the stored ones, so the row shows choices that are not yet
    // saved.
    ports[com] = directory_.port(com, mappings[com]);
  }
  for (size_t i = 0; i < 2; ++i) {
    ComboBox& box = cboPort[i];
    box.itemToolTips.resize(box.items.size());
    for (size_t item = 0; item < box.items.size(); ++item) {
      // Combo item i stands for COM i+1.
      const int com = static_cast<int>(item) + 1;
      if (ports.count(com) != 0) box.itemToolTips[item] = LongText(ports[com]);
    }
    const int chosen = box.index + 1;
    // An index of -1 (nothing chosen) gives 0, which is not in the map, so the label is cleared
    // and the button disabled. The same happens for an index beyond ComCount.
    if (ports.count(chosen) == 0) {
      lblDevice[i] = Label{};
      cmdDevice[i].enabled = false;
      continue;
    }
    const ComDeviceDirectory::Port& port = ports[chosen];
    box.toolTip = LongText(port);
    lblDevice[i].caption = ShortText(port);
    lblDevice[i].toolTip = box.toolTip;
    lblDevice[i].warning = !port.access.accessible;
    cmdDevice[i].enabled = true;
  }
}

void PortDeviceRow::cmdDevice_Click(int n, int com) {
  if (n < 1 || n > 2 || com < 1 || com > ComDeviceDirectory::ComCount) return;
  DeviceDialog dialog(directory_, com, mappings[com]);
  // The pointer is set only for the duration of the modal, so device-list changes reach the dialog
  // that is open.
  open_ = &dialog;
  ctx_.op.ShowModal(dialog);
  open_ = nullptr;
  if (dialog.accepted) mappings[com] = dialog.chosen;
  // The page is marked changed even when the dialog was cancelled.
  ctx_.changed();
}

void PortDeviceRow::DevicesChanged() {
  if (open_ != nullptr) open_->DevicesChanged();
  ctx_.changed();
}

void PortDeviceRow::Store(RelayEvents* events) {
  for (const auto& [com, path] : mappings) {
    if (stored_[com] == path) continue;
    // A failed write leaves stored_ unchanged, so the next Store tries it again, and no event is
    // sent.
    if (!directory_.setMapping(com, path)) continue;
    stored_[com] = path;
    if (events != nullptr) events->ComMapped(com, path);
  }
}

}  // namespace zelkora
