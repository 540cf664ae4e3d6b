/*
 * Implements PpdevDriver on the real kernel: each request goes straight to open, close or a ppdev
 * ioctl on the descriptor it is given, and Kernel() hands out one instance holding no state.
 */
#include "platform/linux/PpdevDriver.h"

#include <fcntl.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

namespace zelkora {

namespace {

// Repeats the ioctl while a signal interrupts it, so a PPCLAIM sleeping for the port is not failed
// by a signal; any other error returns -1 with errno set.
int Ioctl(int fd, unsigned long request, void* argument) {
  int result = 0;
  do {
    result = ::ioctl(fd, request, argument);
  } while (result < 0 && errno == EINTR);
  return result;
}

class KernelPpdev : public PpdevDriver {
 public:
  int open(const std::string& device) override {
    return ::open(device.c_str(), O_RDWR | O_CLOEXEC);
  }
  void close(int fd) override { ::close(fd); }
  bool claim(int fd) override { return Ioctl(fd, PPCLAIM, nullptr) == 0; }
  // The result of PPRELEASE is dropped, since release reports nothing to its caller.
  void release(int fd) override { Ioctl(fd, PPRELEASE, nullptr); }
  bool readData(int fd, uint8_t& value) override { return Ioctl(fd, PPRDATA, &value) == 0; }
  bool writeData(int fd, uint8_t value) override { return Ioctl(fd, PPWDATA, &value) == 0; }
  bool readStatus(int fd, uint8_t& value) override { return Ioctl(fd, PPRSTATUS, &value) == 0; }
};

}  // namespace

// A function-local static, built once on the first call and shared by every port using the default
// driver.
PpdevDriver& PpdevDriver::Kernel() {
  static KernelPpdev kernel;
  return kernel;
}

}  // namespace zelkora
