#pragma once
// The driver of a USB serial adapter. The chip has buffers of ChipBuffer bytes each way.
// The kernel hands the chip what it has room for in transfers that complete a frame
// (FrameUs) later; TIOCOUTQ counts the kernel's queue and what is in transit, and reads 0
// as soon as the chip has taken the bytes, while the chip may still send for a while.
// What the chip receives reaches the kernel in packets: when PacketBytes have come, or
// LatencyUs after the first byte of a packet. Line changes travel with the packets' status:
// they are counted (both edges of every line) and reported LatencyUs after they happened;
// TIOCMGET asks the chip and reads the lines as they are.
//
// The transmitter's state cannot be asked (idle), and a break holds what the chip has not
// sent yet. The driver has no way to discard its queue (TCOFLUSH does not reach it): the
// queue still counts and goes out. A close waits for the queue and the chip (the driver
// asks the chip whether it has sent everything), then drops the queue and the transfer
// on its way; the chip sends on what it holds. Unplugged, the device node goes away: the
// open device is hung up and cannot be opened again until the adapter is plugged in once
// more, at the same path.

#include <deque>

#include "sim/support/SimUart.h"

namespace zelkora::sim {

class SimUsbSerial : public SimUart {
 public:
  static constexpr size_t ChipBuffer = 256;
  static constexpr size_t PacketBytes = 62;
  static constexpr int64_t FrameUs = 1000;
  static constexpr int64_t LatencyUs = 4000;

  SimUsbSerial(SimLoop& loop, SimCableEnd& end);
  ~SimUsbSerial() override;

  bool transmitterIdle() const override { return true; }
  void discardOutput() override {}
  void unplug();
  void plugIn() { present_ = true; }
  bool pluggedIn() const { return present_; }
  size_t heldByHardware() const override { return chip_.size(); }

 protected:
  size_t inTransit() const override { return transit_.size(); }
  bool transmitterKnown() const override { return false; }
  bool hardwareSent() const override { return chip_.empty() && !end_.transmitting(); }
  size_t hardwareClosed() override;
  void feedHardware() override;
  void hardwareGone() override;
  bool nextByte(uint8_t& byte) override;
  void received(const uint8_t* bytes, size_t count) override;
  void inputsChanged(uint8_t changed) override;

 private:
  void transferDone();
  void sendPacket();
  void dropScheduled();

  std::deque<uint8_t> transit_;
  std::deque<uint8_t> chip_;
  std::deque<uint8_t> packet_;
  uint64_t transfer_ = 0;
  uint64_t packetDue_ = 0;
  std::vector<uint64_t> reports_;
};

}  // namespace zelkora::sim
