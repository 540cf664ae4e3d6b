#pragma once
// A serial port's driver in the simulated world: what the Linux kernel does between the
// hardware on a cable and the port the program ships (PortDevice), in virtual time. The
// kernel's part is the same for every kind of hardware:
// - a transmit queue of QueueSize bytes, handed on to the hardware as it takes them;
//   TIOCOUTQ counts it, and a writer is woken when fewer than WakeupChars remain;
// - the line discipline's receive buffer of ReceiveBufferSize bytes: when less than
//   ThrottleRoom bytes of room remain it throttles the sender (RTS low with RTS/CTS, an
//   XOFF with XON/XOFF) until it has been read down below UnthrottleChars; bytes that find
//   it full (a sender that ignores flow control, or none configured) are dropped and
//   counted as buf_overrun;
// - the error counters (TIOCGICOUNT) and the modem lines (TIOCMGET), with a notice of a
//   change that wakes a waiter (TIOCMIWAIT) as the hardware reports it;
// - break holds the line in the break state; stopped output (TCOOFF) keeps the queue;
// - opening raises DTR and RTS, closing lowers them; the device may be held by another
//   program (opening fails) or hung up (reads say so, everything else fails);
// - closing gives back the settings found at open (speed, framing and hardware flow when
//   the transmitter is known to be empty), then holds the closing thread (the program's
//   event thread, in virtual time) while the queue has bytes or the hardware has not sent
//   everything, for as long as the line lets them go and at most ClosingWaitMs (the
//   kernel's closing_wait; the driver may bound its own wait for the hardware more
//   tightly), unless a signal cuts the wait at the closer's limit; then the hardware is
//   shut down. The queue is discarded first (as far as the driver can); a hung-up device
//   closes at once.
// Notices reach the port after the wake-up latency of its event thread (0 unless set).
// The hardware below the queue is the subclass's: a 16550's FIFO or a USB adapter's chip.

#include <cstdint>
#include <deque>
#include <string>

#include "platform/linux/PortDevice.h"
#include "sim/support/SimCable.h"
#include "sim/support/SimNotice.h"

namespace zelkora::sim {

class SimUart : public PortDevice, protected LineDevice {
 public:
  static constexpr size_t QueueSize = 4096;
  static constexpr size_t WakeupChars = 256;
  static constexpr size_t ReceiveBufferSize = 4096;
  static constexpr size_t ThrottleRoom = 128;
  static constexpr size_t UnthrottleChars = 128;
  static constexpr int64_t ClosingWaitMs = 30000;

  // What the hardware can report with a character (Break: a break arrived, no character).
  enum class LineError { Frame, Parity, Overrun, Break, BufferOverrun };

  SimUart(SimLoop& loop, SimCableEnd& end);
  ~SimUart() override;
  SimUart(const SimUart&) = delete;
  SimUart& operator=(const SimUart&) = delete;

  // The kernel's side, as the port sees it.
  void setNotices(Notices notices) override;
  bool open(const std::string& path) override;
  void close(int waitLimitMs) override;
  bool configure(const LineSettings& line, int handshaking) override;
  void setLine(int line, bool on) override;
  Probe modemLines(int& bits) const override;
  Probe counters(LineCounters& out) const override;
  int outputQueue() const override;
  void suspendOutput(bool on) override;
  void resumeInput() override;
  bool setBreak(bool on) override;
  void discardOutput() override;
  Transfer read(ByteRing::Pieces room) override;
  Transfer write(ByteRing::Pieces bytes) override;
  void watchReadable(bool on) override;
  void watchWritable(bool on) override;

  // The world's side.
  // Another program has the device open: opening it fails.
  void setBusy(bool busy) { busy_ = busy; }
  // The kernel hangs the line up: a read says the device has gone, nothing else works
  // until it is closed and opened again.
  void hangUp();
  // Time between the kernel's notice and the port's event thread acting on it.
  void setWakeLatencyUs(int64_t us) { latencyUs_ = us; }
  // A character arrives with `error` (and is counted as the kernel counts it).
  void receiveWithError(LineError error);

  // What happened to it.
  int opens() const { return opens_; }
  bool isOpen() const { return open_; }
  const std::string& path() const { return path_; }
  const LineSettings& line() const { return line_; }
  int handshaking() const { return handshaking_; }
  bool throttled() const { return throttled_; }
  bool breakOn() const { return breakOn_; }
  const LineCounters& icount() const { return icount_; }
  // How often the port has looked at the error counters.
  int64_t counterLooks() const { return counterLooks_; }
  // How long the last close held the closing thread (µs).
  int64_t lastCloseUs() const { return lastCloseUs_; }
  // Bytes given to the device that a close dropped: what was still queued or in the
  // hardware when its wait ended.
  int64_t droppedAtClose() const { return droppedAtClose_; }
  // The longest the driver's close waits for the hardware to send what it holds, once
  // the queue is empty (within closing_wait).
  virtual int64_t hardwareSentWaitUs() const { return ClosingWaitMs * 1000; }
  // Bytes the hardware holds for sending below the kernel's queue (not in TIOCOUTQ).
  virtual size_t heldByHardware() const = 0;
  // Input the kernel dropped: counted in buf_overrun.
  int64_t droppedInput() const { return droppedInput_; }
  SimCableEnd& end() { return end_; }

 protected:
  // The hardware below the queue. Counted in TIOCOUTQ besides the queue (bytes in transit
  // to a USB chip).
  virtual size_t inTransit() const { return 0; }
  // Whether transmitterIdle() reports the hardware (a UART's line status) or only guesses.
  virtual bool transmitterKnown() const { return true; }
  // The queue has bytes, or output may go on: hand the hardware what it takes now.
  virtual void feedHardware() = 0;
  virtual void hardwareBreak(bool on) { end_.setBreak(on); }
  virtual void hardwareOpened() {}
  virtual void hardwareGone() {}
  // Everything handed to the hardware has left it (what the kernel waits for at a close).
  virtual bool hardwareSent() const = 0;
  // The port is shut down at the end of a close; returns the bytes that dropped.
  virtual size_t hardwareClosed() { return 0; }

  // LineDevice: a character arrived at a speed this UART does not run at (counted, and
  // handed on as the garbage it assembled), a break from the other side.
  void framingError() override;
  void breakChanged(bool on) override;

  // For the hardware: received characters into the line discipline; bytes out of the
  // queue; news of input lines that moved, counted as the kernel counts them (`ringEdges`:
  // both edges of RI, else only its end), waking a waiter.
  void toKernel(const uint8_t* bytes, size_t count);
  size_t takeQueued(size_t max, std::deque<uint8_t>& into);
  void linesReported(uint8_t changed, bool ringEdges);
  void queueShrank() { writable_.poke(); }
  bool outputHeld() const { return suspended_ || breakOn_ || !open_ || hungUp_; }
  bool running() const { return open_ && !hungUp_; }

  SimLoop& loop_;
  SimCableEnd& end_;
  std::deque<uint8_t> queue_;
  LineCounters icount_;
  bool present_ = true;  // the device node exists

 private:
  static bool hasHardwareFlow(int handshaking);
  static bool hasSoftwareFlow(int handshaking);
  void applySettings(const LineSettings& line, int handshaking);
  void restoreFoundSettings();
  void updateOutputs();
  void throttle(bool on);

  Notices notices_;
  int64_t latencyUs_ = 0;
  SimNotice readable_;
  SimNotice writable_;
  SimNotice changed_;

  bool busy_ = false;
  bool open_ = false;
  bool hungUp_ = false;
  int opens_ = 0;
  std::string path_;
  LineSettings line_;
  int handshaking_ = 0;
  LineSettings foundLine_;
  int foundHandshaking_ = 0;
  bool hardwareFlow_ = false;
  bool softwareFlow_ = false;
  bool dtr_ = false;
  bool rts_ = false;
  bool throttled_ = false;
  bool suspended_ = false;
  bool breakOn_ = false;
  std::deque<uint8_t> received_;
  int64_t droppedInput_ = 0;
  mutable int64_t counterLooks_ = 0;
  int64_t lastCloseUs_ = 0;
  int64_t droppedAtClose_ = 0;
};

}  // namespace zelkora::sim
