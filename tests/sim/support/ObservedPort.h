#pragma once
// The port the program ships, as the simulated world runs it, with one thing added that
// only a test can want: a count of the bytes the relay tried to take from or give to the
// port while it was closed. The shipped port ignores such calls (the control the relay was
// designed for raises an error there), so nothing else would show a relay that acts on a
// port its fault handling has already closed.

#include <vector>

#include "platform/linux/TermiosCommPort.h"

namespace zelkora::sim {

class ObservedPort : public TermiosCommPort {
 public:
  using TermiosCommPort::TermiosCommPort;

  void Output(const std::vector<uint8_t>& bytes) override {
    if (!PortOpen()) ++misuse_;
    TermiosCommPort::Output(bytes);
  }
  std::vector<uint8_t> Input() override {
    if (!PortOpen()) ++misuse_;
    return TermiosCommPort::Input();
  }
  // Input or Output called while the port was closed.
  int misuse() const { return misuse_; }

 private:
  int misuse_ = 0;
};

}  // namespace zelkora::sim
