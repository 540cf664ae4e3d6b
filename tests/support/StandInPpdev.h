#pragma once
// A stand-in for the kernel's ppdev driver below the port access: one parallel port with
// a data latch and a status register, shared with "another driver" that may hold it, so
// that a claim sleeps until that driver lets go. It records every request it receives.

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "platform/linux/PpdevDriver.h"

namespace zelkora::test {

class StandInPpdev : public PpdevDriver {
 public:
  explicit StandInPpdev(std::string device) : device_(std::move(device)) {}

  int open(const std::string& device) override;
  void close(int fd) override;
  bool claim(int fd) override;
  void release(int fd) override;
  bool readData(int fd, uint8_t& value) override;
  bool writeData(int fd, uint8_t value) override;
  bool readStatus(int fd, uint8_t& value) override;

  // Another driver takes the port, or lets it go (waking a claim that waits).
  void hold();
  void letGo();
  void setStatus(uint8_t value);
  uint8_t data();
  // The requests so far, as "open", "claim", "release", "close", "rdata", "rstatus",
  // "wdata 59" (hex); and how many descriptors are open now.
  std::vector<std::string> requests();
  int openDescriptors();
  // Whether a claim is asleep waiting for the other driver.
  bool claimWaiting();

 private:
  static constexpr int kFd = 7;
  void note(const std::string& request) { requests_.push_back(request); }
  std::string device_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool heldElsewhere_ = false;
  bool claimedHere_ = false;
  bool waiting_ = false;
  int open_ = 0;
  uint8_t data_ = 0;
  uint8_t status_ = 0x7F;
  std::vector<std::string> requests_;
};

}  // namespace zelkora::test
