#pragma once
// The kernel's ppdev requests on a parallel-port device, as the port access makes them.
// The shipped implementation is the kernel itself; tests put a stand-in device here.

#include <cstdint>
#include <string>

namespace zelkora {

class PpdevDriver {
 public:
  virtual ~PpdevDriver() = default;
  // A descriptor of the device, or -1.
  virtual int open(const std::string& device) = 0;
  virtual void close(int fd) = 0;
  // PPCLAIM: sleeps for as long as another driver (a printer's) holds the port. It may
  // be called on any thread; everything else runs on the caller's.
  virtual bool claim(int fd) = 0;
  virtual void release(int fd) = 0;
  virtual bool readData(int fd, uint8_t& value) = 0;
  virtual bool writeData(int fd, uint8_t value) = 0;
  virtual bool readStatus(int fd, uint8_t& value) = 0;

  // The kernel's ppdev driver; it keeps no state.
  static PpdevDriver& Kernel();
};

}  // namespace zelkora
