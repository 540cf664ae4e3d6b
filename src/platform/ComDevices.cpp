#include "platform/ComDevices.h"

#include <vector>

namespace zelkora {

namespace {
constexpr const char* PortsKey = "SOFTWARE\\Devodovazar\\Zelkora\\Ports";

std::string valueName(int comNumber) {
  return "COM" + std::to_string(comNumber);
}

// The text of a REG_SZ value up to its first NUL; empty when there is none or it is of
// another type.
std::string readText(Registry& registry, HKEY key, const std::string& name) {
  uint32_t type = REG_NONE;
  uint32_t size = 0;
  if (registry.RegQueryValueExA(key, name, &type, nullptr, &size) != ERROR_SUCCESS ||
      type != REG_SZ) {
    return {};
  }
  std::vector<uint8_t> data(size);
  if (registry.RegQueryValueExA(key, name, &type, data.data(), &size) != ERROR_SUCCESS ||
      type != REG_SZ) {
    return {};
  }
  data.resize(size);
  std::string text(data.begin(), data.end());
  return text.substr(0, text.find('\0'));
}
}  // namespace

std::string RegistryText(Registry& registry, const std::string& keyPath, const std::string& name) {
  HKEY key = 0;
  std::string text;
  if (registry.RegOpenKeyA(HKEY_LOCAL_MACHINE, keyPath, &key) == ERROR_SUCCESS) {
    text = readText(registry, key, name);
    registry.RegCloseKey(key);
  }
  return text;
}

std::string MappedComDevice(Registry& registry, int comNumber) {
  return RegistryText(registry, PortsKey, valueName(comNumber));
}

std::string DefaultComDevice(int comNumber) {
  return "/dev/ttyS" + std::to_string(comNumber - 1);
}

std::string ComDevicePath(Registry& registry, int comNumber) {
  std::string device = MappedComDevice(registry, comNumber);
  return device.empty() ? DefaultComDevice(comNumber) : device;
}

bool SetComDevice(Registry& registry, int comNumber, const std::string& device) {
  HKEY key = 0;
  if (registry.RegCreateKeyA(HKEY_LOCAL_MACHINE, PortsKey, &key) != ERROR_SUCCESS) return false;
  // Stored with its terminating NUL, as text values are.
  const long result = registry.RegSetValueExA(key, valueName(comNumber), REG_SZ,
                                              reinterpret_cast<const uint8_t*>(device.c_str()),
                                              static_cast<uint32_t>(device.size() + 1));
  registry.RegCloseKey(key);
  return result == ERROR_SUCCESS;
}

}  // namespace zelkora
