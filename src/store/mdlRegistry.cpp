/*
 * Wraps the platform registry calls with the program's rules. Keys are opened or created by path,
 * 32-bit values travel as four bytes checked for type and size, and text values carry a NUL. A
 * setting that cannot be read falls back to its default, which is written back. Failures go to the
 * error output with the registry's reason and, unless unattended, to a box.
 */
#include "store/mdlRegistry.h"

#include <cstring>

#include "model/Operator.h"
#include "model/Texts.h"
#include "platform/ProcessControl.h"

namespace zelkora {

bool mdlRegistry::OpenKey(HKEY root, const std::string& path, HKEY& key) {
  HKEY opened = 0;
  if (registry_.RegOpenKeyA(root, path, &opened) != ERROR_SUCCESS) return false;
  key = opened;
  return true;
}

bool mdlRegistry::CreateKey(HKEY root, const std::string& parent, const std::string& sub,
                            HKEY& key) {
  // Parent "A" and sub "B" give "A\B"; an empty sub keeps "A".
  const std::string path = sub.empty() ? parent : parent + "\\" + sub;
  HKEY created = 0;
  if (registry_.RegCreateKeyA(root, path, &created) != ERROR_SUCCESS) return false;
  key = created;
  return true;
}

bool mdlRegistry::CloseKey(HKEY key) {
  return registry_.RegCloseKey(key) == ERROR_SUCCESS;
}

bool mdlRegistry::ReadDword(HKEY key, const std::string& name, int32_t& value) {
  uint8_t buffer[4] = {};
  uint32_t type = REG_NONE;
  uint32_t size = sizeof buffer;
  if (registry_.RegQueryValueExA(key, name, &type, buffer, &size) != ERROR_SUCCESS) return false;
  if (type != REG_DWORD || size != sizeof buffer) return false;
  // Least significant byte first: bytes 01 00 00 80 give 0x80000001, read back as a negative
  // int32.
  uint32_t bits = static_cast<uint32_t>(buffer[0]) | static_cast<uint32_t>(buffer[1]) << 8 |
                  static_cast<uint32_t>(buffer[2]) << 16 | static_cast<uint32_t>(buffer[3]) << 24;
  value = static_cast<int32_t>(bits);
  return true;
}

bool mdlRegistry::WriteDword(HKEY key, const std::string& name, int32_t value) {
  const uint32_t bits = static_cast<uint32_t>(value);
  const uint8_t data[4] = {static_cast<uint8_t>(bits), static_cast<uint8_t>(bits >> 8),
                           static_cast<uint8_t>(bits >> 16), static_cast<uint8_t>(bits >> 24)};
  return registry_.RegSetValueExA(key, name, REG_DWORD, data, sizeof data) == ERROR_SUCCESS;
}

bool mdlRegistry::WriteString(HKEY key, const std::string& name, const std::string& text) {
  // REG_SZ data counts its NUL in the size, so "ab" is stored as 3 bytes.
  const std::string data = text + '\0';
  const bool ok =
      registry_.RegSetValueExA(key, name, REG_SZ, reinterpret_cast<const uint8_t*>(data.data()),
                               static_cast<uint32_t>(data.size())) == ERROR_SUCCESS;
  if (!ok) {
    Report({texts::NoRegistryAccessWarning, MsgButtons::OK, MsgIcon::Exclamation, ""},
           "значение \"" + name + "\" не записано");
  }
  return ok;
}

int32_t mdlRegistry::ReadSetting(HKEY key, const std::string& name, Kind kind, int32_t min,
                                 int32_t max, int32_t def) {
  int32_t stored = 0;
  if (ReadDword(key, name, stored)) {
    // A flag accepts only 0 or 1 and ignores min and max, so a stored 2 yields def.
    if (kind == Kind::Flag) return (stored == 0 || stored == 1) ? stored : def;
    return (stored >= min && stored <= max) ? stored : def;
  }
  // Only a missing, wrongly typed or wrongly sized value is rewritten with the default; an
  // out-of-range one stays stored and def is just returned.
  if (WriteDword(key, name, def)) return def;
  markFatal();
  Report({texts::RegistryFatal, MsgButtons::OK, MsgIcon::Critical, ""},
         "значение \"" + name + "\" не записано");
  CloseKey(key);
  process_.end(1);
}

void mdlRegistry::Report(const Message& box, const std::string& what) {
  const std::string reason = registry_.failureReason();
  // `what` alone when the registry gives no reason, else `what`, a colon and the reason.
  process_.writeError(reason.empty() ? what : what + ": " + reason);
  if (!unattended_) op_.MsgBox(box);
}

}  // namespace zelkora
