/*
 * Models a USB adapter under the kernel's queue. feedHardware moves a batch into transit_, and the
 * transfer completing after FrameUs adds it to the chip's buffer. nextByte feeds the cable from
 * that buffer and refills it as room opens. Received bytes gather into a packet that goes to the
 * kernel on reaching PacketBytes or after LatencyUs. Input-line changes follow after the same
 * latency, and every scheduled call is kept by handle so dropScheduled can cancel it.
 */
#include "sim/support/SimUsbSerial.h"

#include <algorithm>

#include "sim/support/SimLoop.h"

namespace zelkora::sim {

SimUsbSerial::SimUsbSerial(SimLoop& loop, SimCableEnd& end) : SimUart(loop, end) {
  // The chip takes every character as it comes; the packets do the grouping.
  end.setReceiveTrigger(1);
}

SimUsbSerial::~SimUsbSerial() {
  dropScheduled();
}

void SimUsbSerial::dropScheduled() {
  for (uint64_t* handle : {&transfer_, &packetDue_}) {
    if (*handle != 0) loop_.cancel(*handle);
    *handle = 0;
  }
  for (uint64_t handle : reports_) loop_.cancel(handle);
  reports_.clear();
}

// Only one transfer runs at a time, and it carries no more than the chip's free room, so a full
// chip waits for nextByte.
void SimUsbSerial::feedHardware() {
  if (outputHeld() || transfer_ != 0 || queue_.empty()) return;
  const size_t room = ChipBuffer - std::min(ChipBuffer, chip_.size());
  if (room == 0 || takeQueued(room, transit_) == 0) return;
  transfer_ = loop_.callAtUs(loop_.nowUs() + FrameUs, [this] { transferDone(); });
}

void SimUsbSerial::transferDone() {
  transfer_ = 0;
  chip_.insert(chip_.end(), transit_.begin(), transit_.end());
  transit_.clear();
  queueShrank();
  end_.kick();
  feedHardware();
}

bool SimUsbSerial::nextByte(uint8_t& byte) {
  if (chip_.empty()) return false;
  byte = chip_.front();
  chip_.pop_front();
  feedHardware();
  return true;
}

// Only the first byte of a packet schedules the timed send. A packet reaching PacketBytes goes at
// once, and sendPacket cancels the pending timer.
void SimUsbSerial::received(const uint8_t* bytes, size_t count) {
  if (!running()) return;
  packet_.insert(packet_.end(), bytes, bytes + count);
  if (packet_.size() >= PacketBytes) {
    sendPacket();
  } else if (packetDue_ == 0) {
    packetDue_ = loop_.callAtUs(loop_.nowUs() + LatencyUs, [this] {
      packetDue_ = 0;
      sendPacket();
    });
  }
}

void SimUsbSerial::sendPacket() {
  if (packetDue_ != 0) loop_.cancel(packetDue_);
  packetDue_ = 0;
  const std::vector<uint8_t> bytes(packet_.begin(), packet_.end());
  packet_.clear();
  toKernel(bytes.data(), bytes.size());
}

void SimUsbSerial::inputsChanged(uint8_t changed) {
  if (!running()) return;
  // Reports fire in the order they were scheduled, so each one removes the oldest handle.
  const uint64_t handle = loop_.callAtUs(loop_.nowUs() + LatencyUs, [this, changed] {
    reports_.erase(reports_.begin());
    linesReported(changed, true);
  });
  reports_.push_back(handle);
}

// The transfer on its way is cancelled; the queue is counted by the caller.
size_t SimUsbSerial::hardwareClosed() {
  if (transfer_ != 0) loop_.cancel(transfer_);
  transfer_ = 0;
  transit_.clear();
  return 0;
}

void SimUsbSerial::hardwareGone() {
  dropScheduled();
  transit_.clear();
  chip_.clear();
  packet_.clear();
}

void SimUsbSerial::unplug() {
  present_ = false;
  hangUp();
  hardwareGone();
}

}  // namespace zelkora::sim
