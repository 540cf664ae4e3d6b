#include "model/DeviceTexts.h"

namespace zelkora::device_texts {

std::string Description(const SerialDeviceInfo& device) {
  if (!device.uart.empty()) return "встроенный порт " + device.uart;
  std::string text = device.vendor;
  if (!device.model.empty()) text += (text.empty() ? "" : " ") + device.model;
  if (!device.serial.empty()) text += (text.empty() ? "№ " : ", № ") + device.serial;
  return text;
}

std::string State(const DeviceAccess& access) {
  if (access.network) return "сетевой порт, соединение при включении связи";
  if (!access.present) return "нет устройства";
  if (access.accessible) return "есть, доступ есть";
  return access.group.empty() ? "есть, нет доступа"
                              : "есть, нет доступа (нужна группа " + access.group + ")";
}

std::string Path(const std::string& path, const DeviceAccess& access) {
  if (!access.present || access.node.empty() || access.node == path) return path;
  return path + " → " + access.node;
}

std::string GroupHint(const std::string& group) {
  return "Чтобы открывать порты группы " + group + ", добавьте себя в неё: sudo usermod -aG " +
         group + " $USER, затем выйдите из сеанса и войдите снова.";
}

}  // namespace zelkora::device_texts
