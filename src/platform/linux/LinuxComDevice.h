#pragma once
// Everything the device of a COM name can be on Linux, for one port: a terminal device
// file, or a serial port on a device server reached over TCP.

#include "platform/EventLoop.h"
#include "platform/linux/NamedPortDevice.h"
#include "platform/linux/NetworkPortDevice.h"
#include "platform/linux/SerialDevice.h"
#include "platform/linux/SocketStream.h"

namespace zelkora {

class LinuxComDevice {
 public:
  explicit LinuxComDevice(EventLoop& loop)
      : terminal_(loop), stream_(loop), network_(loop, stream_), named_(terminal_, network_) {}
  LinuxComDevice(const LinuxComDevice&) = delete;
  LinuxComDevice& operator=(const LinuxComDevice&) = delete;

  PortDevice& device() { return named_; }

 private:
  SerialDevice terminal_;
  SocketStream stream_;
  NetworkPortDevice network_;
  NamedPortDevice named_;
};

}  // namespace zelkora
