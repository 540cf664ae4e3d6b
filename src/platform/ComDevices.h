#pragma once
// Which device stands for a serial port COMn of the program, and the other text values
// the program reads from its registry key.

#include <string>

#include "platform/Registry.h"

namespace zelkora {

// The text value "COMn" (REG_SZ) under HKEY_LOCAL_MACHINE\SOFTWARE\Devodovazar\Zelkora\Ports
// when it is there and not empty, else /dev/ttyS(n-1). Every handle it opens is closed.
std::string ComDevicePath(Registry& registry, int comNumber);

// The text of the REG_SZ value `name` under HKEY_LOCAL_MACHINE\`keyPath` up to its first
// NUL; empty when the key or the value is missing or the value is of another type.
std::string RegistryText(Registry& registry, const std::string& keyPath, const std::string& name);

}  // namespace zelkora
