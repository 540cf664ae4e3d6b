#include "platform/linux/PpdevPort.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace zelkora {

// One claim on its thread. `wanted` turns false when the port gave the claim up: the
// thread then hands back what it gets by itself (`handedBack`).
struct PpdevPort::Attempt {
  std::mutex mutex;
  std::condition_variable finished;
  bool done = false;
  bool claimed = false;
  bool wanted = true;
  bool handedBack = false;
  int fd = -1;
};

PpdevPort::~PpdevPort() {
  release();
}

PpdevPort::Claim PpdevPort::claim() {
  if (fd_ >= 0) return Claim::Claimed;
  if (failed_) return Claim::Failed;
  std::chrono::milliseconds wait(0);
  if (attempt_) {
    std::lock_guard<std::mutex> lock(attempt_->mutex);
    if (attempt_->handedBack) attempt_.reset();
  }
  if (!attempt_) {
    attempt_ = std::make_shared<Attempt>();
    wait = std::chrono::milliseconds(kClaimWaitMs);
    std::thread([attempt = attempt_, &driver = driver_, device = device_] {
      const int fd = driver.open(device);
      const bool claimed = fd >= 0 && driver.claim(fd);
      std::lock_guard<std::mutex> lock(attempt->mutex);
      attempt->done = true;
      attempt->claimed = claimed;
      attempt->fd = fd;
      if (!attempt->wanted) {
        if (claimed) driver.release(fd);
        if (fd >= 0) driver.close(fd);
        attempt->fd = -1;
        attempt->handedBack = true;
      }
      attempt->finished.notify_all();
    }).detach();
  }
  std::unique_lock<std::mutex> lock(attempt_->mutex);
  attempt_->wanted = true;
  if (!attempt_->finished.wait_for(lock, wait, [this] { return attempt_->done; })) {
    return Claim::Busy;
  }
  const int fd = attempt_->fd;
  const bool claimed = attempt_->claimed;
  lock.unlock();
  attempt_.reset();
  if (claimed) {
    fd_ = fd;
    return Claim::Claimed;
  }
  if (fd >= 0) driver_.close(fd);
  failed_ = true;
  return Claim::Failed;
}

void PpdevPort::release() {
  if (attempt_) {
    // A claim still waiting is kept, so that the next claim goes on with it rather than
    // starting another; it hands the port back by itself if it succeeds unwanted. One
    // that has ended is handed back here.
    std::unique_lock<std::mutex> lock(attempt_->mutex);
    attempt_->wanted = false;
    if (attempt_->done) {
      if (attempt_->claimed && attempt_->fd >= 0) driver_.release(attempt_->fd);
      if (attempt_->fd >= 0) driver_.close(attempt_->fd);
      lock.unlock();
      attempt_.reset();
    }
  }
  if (fd_ >= 0) {
    driver_.release(fd_);
    driver_.close(fd_);
  }
  fd_ = -1;
  failed_ = false;
}
bool PpdevPort::readData(uint8_t& value) {
  return fd_ >= 0 && driver_.readData(fd_, value);
}

bool PpdevPort::writeData(uint8_t value) {
  return fd_ >= 0 && driver_.writeData(fd_, value);
}

bool PpdevPort::readStatus(uint8_t& value) {
  return fd_ >= 0 && driver_.readStatus(fd_, value);
}

}  // namespace zelkora
