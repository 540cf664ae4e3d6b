#pragma once
// The serial devices of this machine: through udev where it runs, else read from sysfs.

#include <memory>

#include "platform/EventLoop.h"
#include "platform/SerialDevices.h"

namespace zelkora {

// `loop` is needed only to watch for devices that come and go.
std::unique_ptr<SerialDevices> MachineSerialDevices(EventLoop* loop = nullptr);

}  // namespace zelkora
