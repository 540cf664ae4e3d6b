#pragma once
// How the program names a serial device and its state to the operator.

#include <string>

#include "platform/SerialDevices.h"

namespace zelkora::device_texts {

// "FTDI FT232R USB UART, № A9XYZ123", "встроенный порт 16550A".
std::string Description(const SerialDeviceInfo& device);
// "есть, доступ есть", "есть, нет доступа (нужна группа dialout)", "нет устройства".
std::string State(const DeviceAccess& access);
// The path, and where it leads when that is another node.
std::string Path(const std::string& path, const DeviceAccess& access);
// What the operator does to be allowed to open devices of `group`.
std::string GroupHint(const std::string& group);

}  // namespace zelkora::device_texts
