#include "dialogs/DeviceDialog.h"

#include "model/DeviceTexts.h"
#include "platform/ComDevices.h"

namespace zelkora {

DeviceDialog::DeviceDialog(const ComDeviceDirectory& directory, int com, std::string mapping)
    : directory_(directory), com_(com), mapping_(std::move(mapping)) {}

void DeviceDialog::Form_Load() {
  const std::string name = "COM" + std::to_string(com_);
  caption = "Zelkora® - Устройство порта " + name;
  lblHead.caption = "Какое устройство открывает порт " + name + ":";
  fill(mapping_);
  changed();
}

void DeviceDialog::fill(const std::string& keep) {
  choices_.clear();
  lstDevices.items.clear();
  lstDevices.index = -1;
  auto add = [this, &keep](std::string path, const std::string& text) {
    ComDeviceDirectory::Port port = directory_.port(com_, path);
    const bool kept = path == keep || (!keep.empty() && port.access.present &&
                                       directory_.port(com_, keep).access.node == port.access.node);
    if (kept && lstDevices.index < 0) lstDevices.index = static_cast<int>(choices_.size());
    lstDevices.items.push_back(text + " — " + device_texts::State(port.access));
    choices_.push_back({std::move(path), std::move(port)});
  };
  add("", "По умолчанию: " + DefaultComDevice(com_));
  bool keptListed = keep.empty();
  for (const SerialDeviceInfo& d : directory_.devices()) {
    const std::string description = device_texts::Description(d);
    add(d.preferredPath(), description.empty() ? d.node : d.node + " — " + description);
    keptListed = keptListed || lstDevices.index >= 0;
  }
  // The device named now is not among those found: it is shown, as absent, not dropped.
  if (!keptListed) add(keep, keep);
  describe();
}

void DeviceDialog::describe() {
  const std::string name = "COM" + std::to_string(com_);
  if (!lstDevices.has(lstDevices.index)) {
    lblInfo.caption = "Выберите устройство для порта " + name + ".";
    cmdOK.enabled = false;
    return;
  }
  cmdOK.enabled = true;
  const Choice& c = choices_[static_cast<size_t>(lstDevices.index)];
  const DeviceAccess& access = c.port.access;
  std::string text =
      name + " будет открывать " + (c.path.empty() ? "стандартное устройство " : "") + c.port.path;
  if (access.present && access.node != c.port.path) text += " (сейчас это " + access.node + ")";
  text += ".\n";
  if (access.network) {
    text += "Это сетевой порт: соединение с сервером устанавливается при включении связи.";
  } else if (!access.present) {
    text += "Сейчас этого устройства нет; порт откроется, когда его подключат.";
  } else if (access.accessible) {
    text += "Устройство есть, и Вы можете его открыть.";
  } else {
    text += "У Вас нет прав на это устройство.";
    if (!access.group.empty()) text += "\n" + device_texts::GroupHint(access.group);
  }
  lblInfo.caption = text;
}

void DeviceDialog::lstDevices_Click(int index) {
  if (!lstDevices.has(index)) return;
  lstDevices.index = index;
  describe();
  changed();
}

void DeviceDialog::lstDevices_DblClick(int index) {
  if (!lstDevices.has(index)) return;
  lstDevices_Click(index);
  cmdOK_Click();
}

void DeviceDialog::cmdOK_Click() {
  if (!lstDevices.has(lstDevices.index)) return;
  chosen = choices_[static_cast<size_t>(lstDevices.index)].path;
  accepted = true;
  Unload();
}

void DeviceDialog::cmdCancel_Click() {
  Unload();
}

void DeviceDialog::DevicesChanged() {
  const std::string keep = lstDevices.has(lstDevices.index)
                               ? choices_[static_cast<size_t>(lstDevices.index)].path
                               : mapping_;
  fill(keep);
  changed();
}

}  // namespace zelkora
