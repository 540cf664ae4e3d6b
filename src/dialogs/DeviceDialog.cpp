#include "dialogs/DeviceDialog.h"

#include "model/DeviceTexts.h"
#include "platform/ComDevices.h"
#include "platform/NetworkAddress.h"

namespace zelkora {

namespace {
const char* flawText(NetworkAddress::Flaw flaw) {
  switch (flaw) {
    case NetworkAddress::Flaw::Scheme:
      return "Адрес сетевого порта начинается с rfc2217:// или tcp://.";
    case NetworkAddress::Flaw::NoHost:
      return "В адресе не указан узел: имя или IP-адрес сервера.";
    case NetworkAddress::Flaw::Host:
      return "Узел в адресе — это имя, адрес IPv4 или адрес IPv6 в квадратных скобках.";
    case NetworkAddress::Flaw::NoPort:
      return "В адресе нет номера порта: он пишется после узла через двоеточие.";
    case NetworkAddress::Flaw::Port:
      return "Номер порта в адресе — число от 1 до 65535.";
    case NetworkAddress::Flaw::None:
      break;
  }
  return "";
}
}  // namespace

DeviceDialog::DeviceDialog(const ComDeviceDirectory& directory, int com, std::string mapping)
    : directory_(directory), com_(com), mapping_(std::move(mapping)) {}

void DeviceDialog::Form_Load() {
  const std::string name = "COM" + std::to_string(com_);
  caption = "Zelkora® - Устройство порта " + name;
  lblHead.caption = "Какое устройство открывает порт " + name + ":";
  lblAddress.caption = "Или сетевой порт (rfc2217://узел:порт или tcp://узел:порт):";
  txtAddress.toolTip =
      "Порт на сервере последовательных портов: rfc2217:// передаёт настройки порта и "
      "модемные линии, tcp:// — только данные.";
  if (NetworkAddress::looksLikeOne(mapping_)) {
    txtAddress.text = mapping_;
  } else {
    listChoice_ = mapping_;
  }
  fill(listChoice_);
  changed();
}

std::string DeviceDialog::address() const {
  const std::string& text = txtAddress.text;
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

void DeviceDialog::fill(const std::optional<std::string>& keep) {
  choices_.clear();
  lstDevices.items.clear();
  lstDevices.index = -1;
  auto add = [this, &keep](std::string path, const std::string& text) {
    ComDeviceDirectory::Port port = directory_.port(com_, path);
    const bool kept =
        keep && (path == *keep || (!keep->empty() && port.access.present &&
                                   directory_.port(com_, *keep).access.node == port.access.node));
    if (kept && lstDevices.index < 0) lstDevices.index = static_cast<int>(choices_.size());
    lstDevices.items.push_back(text + " — " + device_texts::State(port.access));
    choices_.push_back({std::move(path), std::move(port)});
  };
  add("", "По умолчанию: " + DefaultComDevice(com_));
  for (const SerialDeviceInfo& d : directory_.devices()) {
    const std::string description = device_texts::Description(d);
    add(d.preferredPath(), description.empty() ? d.node : d.node + " — " + description);
  }
  // The device chosen is not among those found: it is shown, as absent, not dropped.
  if (keep && lstDevices.index < 0) add(*keep, *keep);
  if (!address().empty()) lstDevices.index = -1;
  describe();
}

void DeviceDialog::describe() {
  const std::string name = "COM" + std::to_string(com_);
  lblInfo.warning = false;
  cmdOK.enabled = false;
  ComDeviceDirectory::Port port;
  if (!address().empty()) {
    const std::optional<NetworkAddress> server = NetworkAddress::parse(address());
    if (!server) {
      lblInfo.caption = std::string(flawText(NetworkAddress::flawOf(address()))) +
                        "\nНапример: rfc2217://192.0.2.17:4001 или tcp://[2001:db8::17]:7000";
      lblInfo.warning = true;
      return;
    }
    port = directory_.port(com_, server->text());
  } else if (lstDevices.has(lstDevices.index)) {
    port = choices_[static_cast<size_t>(lstDevices.index)].port;
  } else {
    lblInfo.caption =
        "Выберите устройство для порта " + name + " или введите адрес сетевого порта.";
    return;
  }
  cmdOK.enabled = true;
  const DeviceAccess& access = port.access;
  std::string text =
      name + " будет открывать " + (port.mapped ? "" : "стандартное устройство ") + port.path;
  if (access.present && access.node != port.path) text += " (сейчас это " + access.node + ")";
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
  txtAddress.text.clear();
  lstDevices.index = index;
  listChoice_ = choices_[static_cast<size_t>(index)].path;
  describe();
  changed();
}

void DeviceDialog::lstDevices_DblClick(int index) {
  if (!lstDevices.has(index)) return;
  lstDevices_Click(index);
  cmdOK_Click();
}

void DeviceDialog::txtAddress_Change(const std::string& text) {
  txtAddress.text = text;
  // Emptied: the list's item of before is the choice again.
  fill(listChoice_);
  changed();
}

void DeviceDialog::cmdOK_Click() {
  if (!address().empty()) {
    const std::optional<NetworkAddress> server = NetworkAddress::parse(address());
    if (!server) return;
    chosen = server->text();
  } else if (lstDevices.has(lstDevices.index)) {
    chosen = choices_[static_cast<size_t>(lstDevices.index)].path;
  } else {
    return;
  }
  accepted = true;
  Unload();
}

void DeviceDialog::cmdCancel_Click() {
  Unload();
}

void DeviceDialog::DevicesChanged() {
  fill(listChoice_);
  changed();
}

}  // namespace zelkora
