#pragma once
// A serial port on a device server of the simulated world, as the program reaches it: an
// RFC 2217 server at Host:Port on a simulated network, its UART on the given line, and
// the network port device the program ships, connected over that network.

#include <cstdint>
#include <string>

#include "platform/linux/NetworkPortDevice.h"
#include "sim/support/SimCable.h"
#include "sim/support/SimNetwork.h"
#include "sim/support/SimRfc2217Server.h"

namespace zelkora::sim {

class SimLoop;

class SimServedPort {
 public:
  static constexpr const char* Host = "ts1.plant";
  static constexpr uint16_t Port = 4001;

  // The server's UART is plugged into `line` (DTE), as a local port would be.
  SimServedPort(SimLoop& loop, SimCableEnd& line)
      : network(loop), server(loop, line), stream_(loop, network), device_(loop, stream_) {
    network.setLatencyMs(5);
    network.listen(Host, Port, [this](SimNetLink::End& e) { server.accept(e); });
  }
  SimServedPort(const SimServedPort&) = delete;
  SimServedPort& operator=(const SimServedPort&) = delete;

  // The name a COM port is mapped to for this server.
  static std::string Address() {
    return std::string("rfc2217://") + Host + ":" + std::to_string(Port);
  }
  PortDevice& device() { return device_; }

  SimNetwork network;
  SimRfc2217Server server;

 private:
  SimNetStream stream_;
  NetworkPortDevice device_;
};

}  // namespace zelkora::sim
