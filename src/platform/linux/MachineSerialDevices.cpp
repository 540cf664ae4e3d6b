/*
 * Picks the machine's serial-device listing: udev-based when udev is running, otherwise read from
 * sysfs under "/", either given the loop.
 */
#include "platform/linux/MachineSerialDevices.h"

#include "platform/linux/SysfsSerialDevices.h"
#include "platform/linux/UdevSerialDevices.h"

namespace zelkora {

std::unique_ptr<SerialDevices> MachineSerialDevices(EventLoop* loop) {
  if (UdevSerialDevices::Running()) return std::make_unique<UdevSerialDevices>(loop);
  return std::make_unique<SysfsSerialDevices>("/", loop);
}

}  // namespace zelkora
