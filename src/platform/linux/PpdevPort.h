#pragma once
// One parallel port through the kernel's ppdev driver (/dev/parportN). The port is shared
// with the system's other parallel-port users (a printer driver): it is claimed before
// the first register access and held until release(); the data lines keep their state
// across a release.
//
// A claim sleeps in the kernel for as long as another driver holds the port (a printer
// job may take minutes). It therefore runs on a thread of its own, and the event thread
// waits for it only a short, bounded time: a port still held elsewhere then counts as
// busy, and the claim goes on in the background until it succeeds or is given up.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/linux/PpdevDriver.h"

namespace zelkora {

class PpdevPort {
 public:
  enum class Claim { Claimed, Busy, Failed };
  // How long the first access after a claim was started waits for it.
  static constexpr int kClaimWaitMs = 200;

  explicit PpdevPort(std::string device, PpdevDriver& driver = PpdevDriver::Kernel())
      : device_(std::move(device)), driver_(driver) {}
  ~PpdevPort();
  PpdevPort(const PpdevPort&) = delete;
  PpdevPort& operator=(const PpdevPort&) = delete;

  // Claims the port unless that is done already. Busy while another driver holds it (the
  // claim is still waiting); Failed when the device cannot be opened or claimed, which is
  // remembered until release().
  Claim claim();
  // Hands the port back and closes the device; a claim still waiting is given up (its
  // thread hands the port back as soon as it gets it).
  void release();

  // Register access on a claimed port; false when the driver refused.
  bool readData(uint8_t& value);
  bool writeData(uint8_t value);
  bool readStatus(uint8_t& value);

 private:
  struct Attempt;
  std::string device_;
  PpdevDriver& driver_;
  std::shared_ptr<Attempt> attempt_;
  int fd_ = -1;
  bool failed_ = false;
};

}  // namespace zelkora
