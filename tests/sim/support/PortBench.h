#pragma once
// One port as the program ships it, over a simulated driver, on a null-modem cable to a
// terminal at 9600 bit/s; nobody reads the port unless a test does. Every event the port
// delivers is recorded with its virtual time.

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/linux/TermiosCommPort.h"
#include "sim/support/SimCable.h"
#include "sim/support/SimLoop.h"
#include "sim/support/SimTerminal.h"
#include "sim/support/World.h"

namespace zelkora::sim {

struct PortBench {
  explicit PortBench(World::Driver driver = World::Driver::Uart16550,
                     int handshaking = comm::comRTS, int16_t inSize = 512)
      : uart(World::MakeUart(driver, loop, cable.end(0))),
        port(
            loop, [](int com) { return "/dev/ttyS" + std::to_string(com - 1); }, *uart) {
    port.setSettings("9600,N,8,1");
    port.setHandshaking(handshaking);
    port.setDTREnable(true);
    port.setRTSEnable(true);
    port.setInBufferSize(inSize);
    port.setOutBufferSize(1024);
    port.setRThreshold(1);
    port.setSThreshold(1);
    terminal.setFormat({9600, 8, 1});
    terminal.setFlowControl(handshaking == comm::comXOnXoff ? SimSerialDevice::Flow::Software
                                                            : SimSerialDevice::Flow::Hardware);
    port.OnComm = [this] {
      events.push_back(port.CommEvent());
      times.push_back(loop.nowUs());
    };
  }

  int count(int code) const {
    return static_cast<int>(std::count(events.begin(), events.end(), code));
  }
  // Virtual time (µs) of the first delivery of `code`, or -1.
  int64_t firstAt(int code) const {
    const auto it = std::find(events.begin(), events.end(), code);
    return it == events.end() ? -1 : times[static_cast<size_t>(it - events.begin())];
  }
  // Reads everything the port holds, as the relay would.
  std::vector<uint8_t> take() {
    std::vector<uint8_t> bytes = port.Input();
    port.setInBufferCount(0);
    return bytes;
  }

  SimLoop loop;
  SimCable cable{loop, SimCable::Wiring::NullModem};
  std::unique_ptr<SimUart> uart;
  TermiosCommPort port;
  SimTerminal terminal{cable.end(1)};
  std::vector<int> events;
  std::vector<int64_t> times;
};

inline std::string DriverName(const ::testing::TestParamInfo<World::Driver>& info) {
  return World::NameOf(info.param);
}

}  // namespace zelkora::sim
