#include "sim/support/Sim16550.h"

namespace zelkora::sim {

// The transmitter-empty interrupt: an empty FIFO is filled from the queue.
bool Sim16550::refill() {
  return !outputHeld() && fifo_.empty() && takeQueued(FifoDepth, fifo_) > 0;
}

void Sim16550::feedHardware() {
  if (refill()) end_.kick();
}

// The line asks for its next character: the FIFO is refilled the moment it runs empty
// (no kick here, the line is taking a character already).
bool Sim16550::nextByte(uint8_t& byte) {
  if (fifo_.empty()) return false;
  byte = fifo_.front();
  fifo_.pop_front();
  refill();
  return true;
}

void Sim16550::hardwareBreak(bool on) {
  if (on) {
    lostInBreak_ += static_cast<int64_t>(fifo_.size());
    fifo_.clear();
  }
  SimUart::hardwareBreak(on);
}

}  // namespace zelkora::sim
