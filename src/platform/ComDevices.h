#pragma once
// Which device stands for a serial port COMn of the program: the text value "COMn"
// (REG_SZ) under HKEY_LOCAL_MACHINE\SOFTWARE\Devodovazar\Zelkora\Ports when it is there
// and not empty, else /dev/ttyS(n-1); and the other text values the program reads from its
// registry key. Every handle these open is closed.

#include <string>

#include "platform/Registry.h"

namespace zelkora {

std::string ComDevicePath(Registry& registry, int comNumber);
// The device the Ports key names for COMn; empty when it names none.
std::string MappedComDevice(Registry& registry, int comNumber);
// "/dev/ttyS(n-1)", the device of a COM name the Ports key leaves alone.
std::string DefaultComDevice(int comNumber);
// Names `device` as COMn in the Ports key; an empty text takes the name back, so that
// COMn is its default device again. False when the registry refused.
bool SetComDevice(Registry& registry, int comNumber, const std::string& device);

// The text of the REG_SZ value `name` under HKEY_LOCAL_MACHINE\`keyPath` up to its first
// NUL; empty when the key or the value is missing or the value is of another type.
std::string RegistryText(Registry& registry, const std::string& keyPath, const std::string& name);

}  // namespace zelkora
