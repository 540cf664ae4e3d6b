#pragma once
// What `zelkora --ports` prints: the COM names that are mapped to a device or whose
// default device is there, each with its device, whether it is present and whether this
// user may open it; then the serial devices no COM name opens; then, where a device is
// closed to this user, what to do about it.

#include <string>

#include "platform/ComDeviceDirectory.h"

namespace zelkora {

std::string PortsReport(const ComDeviceDirectory& directory);

}  // namespace zelkora
