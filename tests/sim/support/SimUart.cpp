/*
 * Carries the kernel's half of a simulated serial port. The program's PortDevice calls land here,
 * and the subclass's hardware calls back through toKernel, takeQueued and linesReported. Three
 * notices (readable, writable, changed) are armed at open and disarmed at close or hang-up; a poke
 * makes each one re-check its condition. Open records the settings it finds so that close can
 * restore them. Close then holds the program thread on the loop in virtual time before the
 * hardware is shut down.
 */
#include "sim/support/SimUart.h"

#include <sys/ioctl.h>

#include <algorithm>

#include "platform/CommPort.h"
#include "sim/support/SimLoop.h"

namespace zelkora::sim {

// Readable stays raised while bytes wait or the line has hung up, so a hung-up reader wakes and
// learns it from read. Writable is raised only while the port runs with fewer than WakeupChars
// bytes queued or in transit.
SimUart::SimUart(SimLoop& loop, SimCableEnd& end)
    : loop_(loop),
      end_(end),
      readable_(loop, SimNotice::Kind::Level, latencyUs_,
                [this] { return hungUp_ || !received_.empty(); }),
      writable_(loop, SimNotice::Kind::Level, latencyUs_,
                [this] { return running() && static_cast<size_t>(outputQueue()) < WakeupChars; }),
      changed_(loop, SimNotice::Kind::Edge, latencyUs_) {
  end_.attach(this);
}

SimUart::~SimUart() {
  end_.attach(nullptr);
}

void SimUart::setNotices(Notices notices) {
  notices_ = std::move(notices);
  readable_.setCallback(notices_.readable);
  writable_.setCallback(notices_.writable);
  changed_.setCallback(notices_.changed);
}

// This fails, changing nothing, on an empty path, a missing or busy device, or a port that is
// already open. Writable starts disabled until the port asks for it through watchWritable.
bool SimUart::open(const std::string& path) {
  if (path.empty() || !present_ || busy_ || open_) return false;
  open_ = true;
  hungUp_ = false;
  ++opens_;
  path_ = path;
  foundLine_ = line_;
  foundHandshaking_ = handshaking_;
  received_.clear();
  queue_.clear();
  throttled_ = suspended_ = breakOn_ = false;
  end_.resetFlowState();
  hardwareOpened();
  // The kernel raises both lines as it opens the device.
  dtr_ = rts_ = true;
  // running() is now true and the throttle has just been cleared, so both DTR and RTS go high on
  // the cable.
  updateOutputs();
  readable_.setEnabled(true);
  writable_.setEnabled(false);
  changed_.setEnabled(true);
  return true;
}

// As the terminal device closes: the break released, output resumed and discarded (as far
// as the driver can), input discarded. Then as the kernel closes a serial port: the closing
// thread waits until the queue is empty (tty_wait_until_sent, up to closing_wait), then,
// if it did not time out, for the driver's own wait until the hardware has sent everything
// (for at most what is left of closing_wait and the driver's own bound); each of these
// waits ends on a signal. The hardware is shut down after.
void SimUart::close(int waitLimitMs) {
  if (!open_) return;
  readable_.setEnabled(false);
  writable_.setEnabled(false);
  changed_.setEnabled(false);
  // It is reset first so that a close of a hung-up port, which skips all waiting, reports 0.
  lastCloseUs_ = 0;
  if (running()) {
    setBreak(false);
    suspendOutput(false);
    discardOutput();
    received_.clear();
    restoreFoundSettings();
    // For example, waitLimitMs 500 gives 500000 µs, a negative limit gives 0 (no wait), and 60000
    // is cut to ClosingWaitMs, giving 30000000 µs.
    const int64_t limitUs = std::clamp<int64_t>(waitLimitMs, 0, ClosingWaitMs) * 1000;
    const auto queueEmpty = [this] { return queue_.empty() && inTransit() == 0; };
    lastCloseUs_ = loop_.holdProgramThread(queueEmpty, limitUs);
    // The driver's wait for the hardware follows only if the queue emptied within the limit. After
    // a timeout the port goes straight to shutdown. The driver gets what is left of the limit,
    // capped by its own bound: with a 500 ms limit, 200 ms spent and a 1000 ms bound, it waits at
    // most 300 ms.
    if (queueEmpty()) {
      const int64_t driverUs = std::min(limitUs - lastCloseUs_, hardwareSentWaitUs());
      lastCloseUs_ =
          loop_.holdProgramThread([this] { return hardwareSent(); }, driverUs, lastCloseUs_);
    }
  }
  droppedAtClose_ += static_cast<int64_t>(queue_.size() + inTransit());
  droppedAtClose_ += static_cast<int64_t>(hardwareClosed());
  open_ = false;
  hungUp_ = false;
  queue_.clear();
  received_.clear();
  // breakOn_ can still be set here on a hung-up port, because the setBreak(false) above ran only
  // while the port was running.
  if (breakOn_) hardwareBreak(false);
  throttled_ = suspended_ = breakOn_ = false;
  dtr_ = rts_ = false;
  updateOutputs();
}

// Speed, framing and hardware flow only when the transmitter is known to be empty, as the
// terminal device does.
void SimUart::restoreFoundSettings() {
  // When the transmitter state is only guessed, the current speed, framing and hardware flow are
  // kept, but software flow always goes back to what was found. For example, if comRTS was found
  // and comXOnXoff is set now, an unknown transmitter gives comNone.
  const bool idle = transmitterKnown() && transmitterIdle();
  const bool hardwareFlow = idle ? hasHardwareFlow(foundHandshaking_) : hardwareFlow_;
  const bool softwareFlow = hasSoftwareFlow(foundHandshaking_);
  applySettings(idle ? foundLine_ : line_, (hardwareFlow ? comm::comRTS : comm::comNone) |
                                               (softwareFlow ? comm::comXOnXoff : comm::comNone));
}

bool SimUart::configure(const LineSettings& line, int handshaking) {
  if (!running()) return false;
  applySettings(line, handshaking);
  return true;
}

bool SimUart::hasHardwareFlow(int handshaking) {
  return handshaking == comm::comRTS || handshaking == comm::comRTSXOnXOff;
}

bool SimUart::hasSoftwareFlow(int handshaking) {
  return handshaking == comm::comXOnXoff || handshaking == comm::comRTSXOnXOff;
}

// stopHalfBits counts half bits, so 3 gives 1.5 stop bits. updateOutputs runs last so that RTS
// reflects the new hardware-flow flag together with any throttle in force.
void SimUart::applySettings(const LineSettings& line, int handshaking) {
  line_ = line;
  handshaking_ = handshaking;
  hardwareFlow_ = hasHardwareFlow(handshaking);
  softwareFlow_ = hasSoftwareFlow(handshaking);
  end_.setFormat({static_cast<int32_t>(line.baud), line.dataBits, line.stopHalfBits / 2.0});
  end_.setHardwareFlow(hardwareFlow_ ? std::optional<Signal>(Signal::CTS) : std::nullopt);
  end_.setSoftwareFlow(softwareFlow_);
  updateOutputs();
}

// line is a TIOCM bit mask: DTR and RTS can change together, and all other bits are ignored.
void SimUart::setLine(int line, bool on) {
  if (!running()) return;
  if ((line & TIOCM_DTR) != 0) dtr_ = on;
  if ((line & TIOCM_RTS) != 0) rts_ = on;
  updateOutputs();
}

// With RTS/CTS the kernel's throttle holds RTS low whatever the port wished.
void SimUart::updateOutputs() {
  end_.setOutput(Signal::DTR, running() && dtr_);
  end_.setOutput(Signal::RTS, running() && rts_ && !(hardwareFlow_ && throttled_));
}

// This reports what the cable carries, not dtr_ and rts_, so RTS held low by the throttle reads
// low.
PortDevice::Probe SimUart::modemLines(int& bits) const {
  bits = 0;
  if (!open_) return Probe::Unsupported;
  if (hungUp_) return Probe::Gone;
  if (end_.output(Signal::DTR)) bits |= TIOCM_DTR;
  if (end_.output(Signal::RTS)) bits |= TIOCM_RTS;
  if (end_.input(Signal::CTS)) bits |= TIOCM_CTS;
  if (end_.input(Signal::DSR)) bits |= TIOCM_DSR;
  if (end_.input(Signal::CD)) bits |= TIOCM_CD;
  if (end_.input(Signal::RI)) bits |= TIOCM_RNG;
  return Probe::Ok;
}

// A look at a hung-up port is counted; a look at a closed port is not.
PortDevice::Probe SimUart::counters(LineCounters& out) const {
  if (!open_) return Probe::Unsupported;
  ++counterLooks_;
  if (hungUp_) return Probe::Gone;
  out = icount_;
  return Probe::Ok;
}

int SimUart::outputQueue() const {
  return running() ? static_cast<int>(queue_.size() + inTransit()) : 0;
}

// Suspending only stops further feeding, since feedHardware checks outputHeld(). Resuming hands
// the hardware what is queued at once.
void SimUart::suspendOutput(bool on) {
  suspended_ = on;
  if (!on) feedHardware();
}

void SimUart::resumeInput() {
  if (running() && softwareFlow_) end_.sendControl(XON);
}

// Asking for the current state succeeds without touching the hardware. Ending a break restarts the
// feeding held while it was on.
bool SimUart::setBreak(bool on) {
  if (!running()) return false;
  if (on == breakOn_) return true;
  breakOn_ = on;
  hardwareBreak(on);
  if (!on) feedHardware();
  return true;
}

// Only the kernel's queue is cleared; bytes in transit or in the hardware stay. The poke lets a
// writer see the freed room.
void SimUart::discardOutput() {
  queue_.clear();
  writable_.poke();
}

// A hang-up is reported before any buffered data. The ring's two pieces are filled in order until
// received_ runs out. The throttle, set above 3968 bytes held, lifts only once reads bring the
// buffer below 128.
PortDevice::Transfer SimUart::read(ByteRing::Pieces room) {
  if (hungUp_ || !open_) return {Transfer::Status::Gone, 0};
  if (received_.empty()) return {Transfer::Status::Again, 0};
  size_t n = 0;
  for (std::span<uint8_t> piece : {room.first, room.second}) {
    for (uint8_t& b : piece) {
      if (received_.empty()) break;
      b = received_.front();
      received_.pop_front();
      ++n;
    }
  }
  if (throttled_ && received_.size() < UnthrottleChars) throttle(false);
  return {Transfer::Status::Moved, n};
}

// At most the queue's free room is taken, across both pieces in order. For example, with 4000
// bytes queued and 200 offered, 96 move and the caller keeps the rest.
PortDevice::Transfer SimUart::write(ByteRing::Pieces bytes) {
  if (!running()) return {Transfer::Status::Gone, 0};
  const size_t room = QueueSize - std::min(QueueSize, queue_.size());
  if (room == 0) return {Transfer::Status::Again, 0};
  size_t n = 0;
  for (std::span<uint8_t> piece : {bytes.first, bytes.second}) {
    for (uint8_t b : piece) {
      if (n == room) break;
      queue_.push_back(b);
      ++n;
    }
  }
  feedHardware();
  return {Transfer::Status::Moved, n};
}

void SimUart::watchReadable(bool on) {
  if (open_) readable_.setEnabled(on);
}

void SimUart::watchWritable(bool on) {
  if (open_) writable_.setEnabled(on);
}

// Outputs fall because running() is now false. Readable is poked rather than disabled, so a reader
// wakes and read reports Gone.
void SimUart::hangUp() {
  if (!running()) return;
  hungUp_ = true;
  queue_.clear();
  received_.clear();
  hardwareGone();
  updateOutputs();
  writable_.setEnabled(false);
  changed_.setEnabled(false);
  readable_.poke();
}

// A break only counts. Every other error also delivers a zero byte through received(), the
// subclass's path for incoming characters.
void SimUart::receiveWithError(LineError error) {
  if (!running()) return;
  switch (error) {
    case LineError::Frame:
      ++icount_.frame;
      break;
    case LineError::Parity:
      ++icount_.parity;
      break;
    case LineError::Overrun:
      ++icount_.overrun;
      break;
    case LineError::BufferOverrun:
      ++icount_.bufOverrun;
      break;
    case LineError::Break:
      ++icount_.brk;
      return;
  }
  // With parity checking off the kernel passes the character on as it came.
  const uint8_t garbage = 0;
  received(&garbage, 1);
}

void SimUart::framingError() {
  if (!running()) return;
  ++icount_.frame;
  const uint8_t garbage = 0;
  received(&garbage, 1);
}

// A break is counted; with IGNBRK it puts nothing into the data.
void SimUart::breakChanged(bool on) {
  // Only the start of a break counts, not its end.
  if (on && running()) ++icount_.brk;
}

// Bytes that find the buffer full are dropped and counted one by one. The throttle starts once
// fewer than ThrottleRoom bytes of room remain, at 3969 bytes held. Readable is poked even if
// every byte was dropped.
void SimUart::toKernel(const uint8_t* bytes, size_t count) {
  if (!running()) return;
  for (size_t i = 0; i < count; ++i) {
    if (received_.size() < ReceiveBufferSize) {
      received_.push_back(bytes[i]);
    } else {
      ++icount_.bufOverrun;
      ++droppedInput_;
    }
  }
  if (!throttled_ && ReceiveBufferSize - received_.size() < ThrottleRoom) throttle(true);
  readable_.poke();
}

// With combined handshaking both actions happen: XOFF or XON is sent, and RTS is recomputed from
// throttled_.
void SimUart::throttle(bool on) {
  throttled_ = on;
  if (softwareFlow_) end_.sendControl(on ? XOFF : XON);
  if (hardwareFlow_) updateOutputs();
}

// Up to max bytes move from the front of the queue in order. The writer is woken only if something
// moved.
size_t SimUart::takeQueued(size_t max, std::deque<uint8_t>& into) {
  const size_t n = std::min(max, queue_.size());
  into.insert(into.end(), queue_.begin(), queue_.begin() + static_cast<long>(n));
  queue_.erase(queue_.begin(), queue_.begin() + static_cast<long>(n));
  if (n > 0) writable_.poke();
  return n;
}

// Each of CTS, DSR and CD that moved adds one to its counter. RI counts every edge when ringEdges
// is set, otherwise only when it is now low. A change in other bits wakes nobody.
void SimUart::linesReported(uint8_t changed, bool ringEdges) {
  if (!running()) return;
  bool wake = false;
  auto count = [&](Signal s, int& counter) {
    if ((changed & bitOf(s)) == 0) return;
    ++counter;
    wake = true;
  };
  count(Signal::CTS, icount_.cts);
  count(Signal::DSR, icount_.dsr);
  count(Signal::CD, icount_.dcd);
  if ((changed & bitOf(Signal::RI)) != 0 && (ringEdges || !end_.input(Signal::RI))) {
    ++icount_.rng;
    wake = true;
  }
  if (wake) changed_.poke();
}

}  // namespace zelkora::sim
