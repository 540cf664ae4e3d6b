/*
 * Acts as a modem device on a simulated cable end: DSR is up from construction, the ring line can
 * be raised for a set time and dropped by a later loop event, and the port's RTS and DTR are read
 * from the cable end.
 */
#include "sim/support/SimModem.h"

#include "sim/support/SimLoop.h"

namespace zelkora::sim {

SimModem::SimModem(SimLoop& loop, SimCableEnd& end)
    : SimSerialDevice(end, Signal::RTS, Signal::CTS), loop_(loop) {
  setDSR(true);
}

void SimModem::ring(int ms) {
  setRing(true);
  loop_.callAfterMs(ms, [this] { setRing(false); });
}

bool SimModem::rtsFromPort() const {
  return end().input(Signal::RTS);
}
bool SimModem::dtrFromPort() const {
  return end().input(Signal::DTR);
}

}  // namespace zelkora::sim
