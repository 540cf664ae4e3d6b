#include "support/StandInPpdev.h"

#include <cstdio>

namespace zelkora::test {

int StandInPpdev::open(const std::string& device) {
  std::lock_guard<std::mutex> lock(mutex_);
  note("open");
  if (device != device_) return -1;
  ++open_;
  return kFd;
}

void StandInPpdev::close(int) {
  std::lock_guard<std::mutex> lock(mutex_);
  note("close");
  --open_;
}

bool StandInPpdev::claim(int) {
  std::unique_lock<std::mutex> lock(mutex_);
  note("claim");
  waiting_ = true;
  changed_.notify_all();
  changed_.wait(lock, [this] { return !heldElsewhere_; });
  waiting_ = false;
  claimedHere_ = true;
  return true;
}

void StandInPpdev::release(int) {
  std::lock_guard<std::mutex> lock(mutex_);
  note("release");
  claimedHere_ = false;
}

bool StandInPpdev::readData(int, uint8_t& value) {
  std::lock_guard<std::mutex> lock(mutex_);
  note("rdata");
  value = data_;
  return claimedHere_;
}

bool StandInPpdev::writeData(int, uint8_t value) {
  std::lock_guard<std::mutex> lock(mutex_);
  char text[16];
  std::snprintf(text, sizeof text, "wdata %02X", value);
  note(text);
  if (claimedHere_) data_ = value;
  return claimedHere_;
}

bool StandInPpdev::readStatus(int, uint8_t& value) {
  std::lock_guard<std::mutex> lock(mutex_);
  note("rstatus");
  value = status_;
  return claimedHere_;
}

void StandInPpdev::hold() {
  std::lock_guard<std::mutex> lock(mutex_);
  heldElsewhere_ = true;
}

void StandInPpdev::letGo() {
  std::lock_guard<std::mutex> lock(mutex_);
  heldElsewhere_ = false;
  changed_.notify_all();
}

void StandInPpdev::setStatus(uint8_t value) {
  std::lock_guard<std::mutex> lock(mutex_);
  status_ = value;
}

uint8_t StandInPpdev::data() {
  std::lock_guard<std::mutex> lock(mutex_);
  return data_;
}

std::vector<std::string> StandInPpdev::requests() {
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_;
}

int StandInPpdev::openDescriptors() {
  std::lock_guard<std::mutex> lock(mutex_);
  return open_;
}

bool StandInPpdev::claimWaiting() {
  std::lock_guard<std::mutex> lock(mutex_);
  return waiting_;
}

}  // namespace zelkora::test
