#pragma once
// The driver of a 16550-like UART (a built-in serial port): a transmit FIFO of FifoDepth
// characters that the kernel fills from its queue each time it has run empty (so that
// TIOCOUTQ reads 0 while up to a FIFO's worth is still to be sent), the cable end's
// receive FIFO handing bursts to the kernel, and modem-status interrupts that count and
// report a line change at once. CTS flow control acts on each character leaving the
// transmitter (the automatic flow control of the 16750 and later), so a stopped line also
// holds what the FIFO has. As with the chip, a change of CTS, DSR or CD interrupts on
// either edge and RI only at the end of a ring (its trailing edge).
//
// The break bit holds the line at once: whatever the FIFO still held is shifted out into
// the break and lost (counted in lostInBreak). The transmitter is idle (TIOCSERGETLSR)
// when the FIFO is empty and no character is on the wire. A close waits a bounded time for
// the FIFO to run empty; shutting the UART down then clears it.

#include <deque>

#include "sim/support/SimUart.h"

namespace zelkora::sim {

class Sim16550 : public SimUart {
 public:
  static constexpr size_t FifoDepth = 16;

  Sim16550(SimLoop& loop, SimCableEnd& end) : SimUart(loop, end) {}

  bool transmitterIdle() const override { return fifo_.empty() && !end_.transmitting(); }
  bool hardwareSent() const override { return transmitterIdle(); }
  // The serial core gives the transmitter twice a FIFO's time plus 20 ms to run empty: it
  // assumes no flow control holds it, and a FIFO held off longer is given up.
  int64_t hardwareSentWaitUs() const override {
    return 2 * (static_cast<int64_t>(FifoDepth * end_.format().charUs()) + 20000);
  }
  size_t heldByHardware() const override { return fifo_.size(); }
  int64_t lostInBreak() const { return lostInBreak_; }

 protected:
  void feedHardware() override;
  void hardwareBreak(bool on) override;
  void hardwareGone() override { fifo_.clear(); }
  // Starting the UART clears its FIFOs.
  void hardwareOpened() override { fifo_.clear(); }
  size_t hardwareClosed() override {
    const size_t dropped = fifo_.size();
    fifo_.clear();
    return dropped;
  }
  bool nextByte(uint8_t& byte) override;
  void received(const uint8_t* bytes, size_t count) override { toKernel(bytes, count); }
  void inputsChanged(uint8_t changed) override { linesReported(changed, false); }

 private:
  bool refill();

  std::deque<uint8_t> fifo_;
  int64_t lostInBreak_ = 0;
};

}  // namespace zelkora::sim
