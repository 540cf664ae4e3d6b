#include "platform/linux/TermiosCommPort.h"

#include <sys/ioctl.h>

#include <algorithm>
#include <limits>
#include <optional>

#include "platform/linux/SerialDevice.h"

namespace zelkora {

namespace {

int16_t asCount(size_t n) {
  return static_cast<int16_t>(std::min<size_t>(n, std::numeric_limits<int16_t>::max()));
}

}  // namespace

TermiosCommPort::TermiosCommPort(EventLoop& loop,
                                 std::function<std::string(int comNumber)> devicePath)
    : TermiosCommPort(loop, std::move(devicePath), std::make_unique<SerialDevice>(loop), nullptr) {}

TermiosCommPort::TermiosCommPort(EventLoop& loop,
                                 std::function<std::string(int comNumber)> devicePath,
                                 PortDevice& device)
    : TermiosCommPort(loop, std::move(devicePath), nullptr, &device) {}

TermiosCommPort::TermiosCommPort(EventLoop& loop, std::function<std::string(int)> devicePath,
                                 std::unique_ptr<PortDevice> own, PortDevice* other)
    : loop_(loop),
      devicePath_(std::move(devicePath)),
      ownDevice_(std::move(own)),
      device_(other != nullptr ? *other : *ownDevice_),
      drainTimer_(loop.createTimer()),
      errorTimer_(loop.createTimer()),
      breakTimer_(loop.createTimer()) {
  drainTimer_->onTick = [this] {
    drainTimer_->setEnabled(false);
    afterOutputProgress();
  };
  errorTimer_->setInterval(ErrorLookMs);
  errorTimer_->onTick = [this] { lookAtErrors(); };
  breakTimer_->onTick = [this] {
    if (!open_ || gone_ || !breakOn_) {
      breakTimer_->setEnabled(false);
    } else if (device_.transmitterIdle()) {
      breakTimer_->setEnabled(false);
      device_.setBreak(true);
    }
  };
  device_.setNotices(
      {[this] { readBlock(); }, [this] { writeBlock(); }, [this] { onLinesChanged(); }});
}

TermiosCommPort::~TermiosCommPort() {
  close();
  device_.setNotices({});
}

void TermiosCommPort::setSettings(const std::string& text) {
  settings_ = text;
  reconfigure();
}

void TermiosCommPort::setHandshaking(int mode) {
  handshaking_ = mode;
  reconfigure();
}

// A change while open takes effect at once when the device takes it; otherwise the port
// goes on as it was, and the next open reports the fault.
void TermiosCommPort::reconfigure() {
  if (!open_) return;
  const std::optional<LineSettings> line = LineSettings::parse(settings_);
  if (line && device_.configure(*line, handshaking_)) line_ = *line;
}

void TermiosCommPort::setDTREnable(bool on) {
  dtr_ = on;
  if (open_) device_.setLine(TIOCM_DTR, on);
}

void TermiosCommPort::setRTSEnable(bool on) {
  rts_ = on;
  if (open_) device_.setLine(TIOCM_RTS, on);
}

void TermiosCommPort::setInBufferSize(int16_t bytes) {
  if (bytes > 0) inSize_ = bytes;
}

void TermiosCommPort::setOutBufferSize(int16_t bytes) {
  if (bytes > 0) outSize_ = bytes;
}

int16_t TermiosCommPort::InBufferCount() const {
  return asCount(in_.size());
}

void TermiosCommPort::setInBufferCount(int16_t count) {
  if (count != 0) return;
  // Only the program's own buffer: bytes still in the kernel have not been seen by
  // anyone yet and must not be lost between an Input and this call.
  in_.clear();
  if (open_ && !gone_) setReading(true);
}

size_t TermiosCommPort::unsent() const {
  return out_.size() + static_cast<size_t>(device_.outputQueue());
}

int16_t TermiosCommPort::OutBufferCount() const {
  const size_t count = unsent();
  const auto threshold = static_cast<size_t>(std::max<int16_t>(sThreshold_, 0));
  if (open_ && !gone_ && sendArmed_ && count < threshold) {
    // Fallen, but the send event has not been delivered yet: it is on its way, and until
    // then the output counts as not yet fallen.
    postOnce(sendEvent_);
    return sThreshold_;
  }
  return asCount(count);
}

// The caller's own discard is no fall of the output that it needs to be told of.
void TermiosCommPort::setOutBufferCount(int16_t count) {
  if (count != 0) return;
  out_.clear();
  sendArmed_ = false;
  if (!open_) return;
  device_.discardOutput();
  setWriting(false);
  drainTimer_->setEnabled(false);
  afterOutputProgress();
}

bool TermiosCommPort::setBreak(bool on) {
  breakOn_ = on;
  if (!open_ || gone_) return true;
  if (on) {
    setWriting(false);
    drainTimer_->setEnabled(false);
    device_.suspendOutput(true);
    return beginBreakWhenIdle();
  }
  breakTimer_->setEnabled(false);
  const bool ok = device_.setBreak(false);
  device_.suspendOutput(false);
  writeBlock();
  return ok;
}

// A UART holds its line in the break state at once, and the characters its transmitter
// still holds go out into the break and are lost: the break waits until it is empty.
bool TermiosCommPort::beginBreakWhenIdle() {
  if (device_.transmitterIdle()) {
    breakTimer_->setEnabled(false);
    return device_.setBreak(true);
  }
  // A few characters' time between looks: a FIFO holds 16 of them.
  const int64_t ms = (static_cast<int64_t>(line_.halfBitsPerCharacter()) * 4 * 1000) /
                     (2 * static_cast<int64_t>(line_.baud));
  breakTimer_->setInterval(static_cast<int>(std::clamp<int64_t>(ms, 1, 1000)));
  breakTimer_->setEnabled(true);
  return true;
}

bool TermiosCommPort::setPortOpen(bool open) {
  if (!open) {
    close();
    return true;
  }
  return open_ || this->open();
}

bool TermiosCommPort::open() {
  const std::optional<LineSettings> line = LineSettings::parse(settings_);
  if (!line || !devicePath_) return false;
  if (!device_.open(devicePath_(commPort_))) return false;
  // Nothing has been sent yet: a break wished before the open holds at once.
  device_.suspendOutput(breakOn_);
  if (!device_.configure(*line, handshaking_) || !device_.setBreak(breakOn_)) {
    device_.close(CloseWaitMs(*line));
    return false;
  }
  line_ = *line;
  // The kernel raised both lines when it opened the device; they take their wish now.
  device_.setLine(TIOCM_DTR, dtr_);
  device_.setLine(TIOCM_RTS, rts_);
  // The kernel forgets at a close that it stopped the device with an XOFF (its input was
  // full when a fault, an off or another program closed the port): without an XON the
  // device would hold its data for ever.
  if (handshaking_ == comm::comXOnXoff || handshaking_ == comm::comRTSXOnXOff) {
    device_.resumeInput();
  }
  in_.reset(static_cast<size_t>(inSize_));
  out_.reset(static_cast<size_t>(outSize_));
  gone_ = false;
  withdrawEvents();
  sendArmed_ = moreMayWait_ = false;
  ++generation_;
  open_ = true;
  reading_ = true;  // the device notices what is readable from its open on
  writing_ = false;
  // Read after the device watches its lines, so that a change in between is not missed.
  device_.modemLines(lines_);
  counters_ = {};
  device_.counters(counters_);
  return true;
}

int TermiosCommPort::CloseWaitMs(const LineSettings& line) {
  const int64_t halfBits = static_cast<int64_t>(CloseTailChars) * line.halfBitsPerCharacter();
  const int64_t ms = (halfBits * 1000) / (2 * std::max<int64_t>(line.baud, 1));
  return static_cast<int>(std::clamp<int64_t>(ms, CloseWaitMinMs, CloseWaitMaxMs));
}

void TermiosCommPort::close() {
  if (!open_) return;
  ++generation_;
  withdrawEvents();
  open_ = false;
  reading_ = writing_ = false;
  drainTimer_->setEnabled(false);
  errorTimer_->setEnabled(false);
  breakTimer_->setEnabled(false);
  device_.close(CloseWaitMs(line_));
  in_.clear();
  out_.clear();
  gone_ = false;
  lines_ = 0;
}

// The write waits for the end of the current pass of the loop, so that the blocks a
// handler queues one after the other leave in one system call.
void TermiosCommPort::Output(const std::vector<uint8_t>& bytes) {
  if (!open_) return;
  const size_t taken = out_.append(bytes);
  if (taken < bytes.size()) postOnce(txFullEvent_);
  if (sThreshold_ > 0 && out_.size() >= static_cast<size_t>(sThreshold_)) sendArmed_ = true;
  if (!writing_ && !breakOn_ && !gone_) postOnce(writeOut_);
}

std::vector<uint8_t> TermiosCommPort::Input() {
  const size_t n =
      inputLen_ > 0 ? std::min(in_.size(), static_cast<size_t>(inputLen_)) : in_.size();
  std::vector<uint8_t> bytes = in_.take(n);
  if (open_ && !gone_ && !bytes.empty()) setReading(true);
  return bytes;
}

bool TermiosCommPort::lineHeld(int bit) const {
  int bits = 0;
  return open_ && device_.modemLines(bits) == PortDevice::Probe::Ok && (bits & bit) != 0;
}

bool TermiosCommPort::CDHolding() const {
  return lineHeld(TIOCM_CD);
}
bool TermiosCommPort::CTSHolding() const {
  return lineHeld(TIOCM_CTS);
}
bool TermiosCommPort::DSRHolding() const {
  return lineHeld(TIOCM_DSR);
}

void TermiosCommPort::readBlock() {
  if (readIn() != Read::Nothing) postOnce(receiveEvent_);
}

// One read into the input buffer, with the error counters looked at after it. Errors are
// posted at once; whether the bytes make a receive event is the caller's to decide.
TermiosCommPort::Read TermiosCommPort::readIn() {
  if (!open_ || gone_) return Read::Nothing;
  if (in_.space() == 0) {
    // A full buffer stops the reading only when the device is ready again while it is
    // still full: the relay usually empties it first, and switching the watch off and on
    // for every block costs the loop a wake-up each time.
    setReading(false);
    return Read::Nothing;
  }
  const PortDevice::Transfer t = device_.read(in_.room());
  if (t.status == PortDevice::Transfer::Status::Again) return Read::Nothing;
  if (t.status == PortDevice::Transfer::Status::Gone) {
    deviceGone();
    return Read::Nothing;
  }
  moreMayWait_ = t.bytes == in_.space();
  in_.commit(t.bytes);
  const uint64_t posted = postedCodes_;
  LineCounters now = counters_;
  if (device_.counters(now) == PortDevice::Probe::Ok) reportErrors(now);
  if (rThreshold_ <= 0 || in_.size() < static_cast<size_t>(rThreshold_)) return Read::Nothing;
  return postedCodes_ == posted ? Read::Data : Read::DataAfterErrors;
}

void TermiosCommPort::writeBlock() {
  if (!open_ || gone_ || breakOn_ || out_.empty()) {
    setWriting(false);
    afterOutputProgress();
    return;
  }
  const PortDevice::Transfer t = device_.write(out_.filled());
  if (t.status == PortDevice::Transfer::Status::Gone) {
    deviceGone();
    return;
  }
  if (t.status == PortDevice::Transfer::Status::Moved) out_.consume(t.bytes);
  setWriting(!out_.empty());
  afterOutputProgress();
}

void TermiosCommPort::afterOutputProgress() {
  if (!open_ || gone_) return;
  const size_t threshold = sThreshold_ > 0 ? static_cast<size_t>(sThreshold_) : 0;
  // The kernel's queue matters only once the program's buffer is (nearly) empty.
  const bool look = out_.size() < std::max<size_t>(threshold, 1);
  const int queued = look ? device_.outputQueue() : 0;
  if (sendArmed_ && out_.size() + static_cast<size_t>(queued) < threshold) {
    postOnce(sendEvent_);
  }
  if (out_.empty() && queued > 0 && !breakOn_) armDrainCheck(queued);
}

// Looks at the kernel's queue again when the line should have sent it.
void TermiosCommPort::armDrainCheck(int queued) {
  if (drainTimer_->enabled()) return;
  const int64_t halfBits = static_cast<int64_t>(queued) * line_.halfBitsPerCharacter();
  const int64_t ms =
      (halfBits * 1000 + 2 * line_.baud - 1) / (2 * static_cast<int64_t>(line_.baud));
  drainTimer_->setInterval(static_cast<int>(std::clamp<int64_t>(ms, 1, 600000)));
  drainTimer_->setEnabled(true);
}

void TermiosCommPort::onLinesChanged() {
  if (!open_ || gone_) return;
  int bits = 0;
  const PortDevice::Probe lines = device_.modemLines(bits);
  LineCounters now = counters_;
  const PortDevice::Probe counted = device_.counters(now);
  if (lines == PortDevice::Probe::Gone || counted == PortDevice::Probe::Gone) {
    deviceGone();
    return;
  }
  if (lines == PortDevice::Probe::Ok) {
    for (int code : LineEvents::lineChanges(lines_, bits, counters_, now)) post(code);
    lines_ = bits;
  }
  if (counted == PortDevice::Probe::Ok) reportErrors(now);
}

void TermiosCommPort::lookAtErrors() {
  if (!open_ || gone_) {
    errorTimer_->setEnabled(false);
    return;
  }
  LineCounters now = counters_;
  switch (device_.counters(now)) {
    case PortDevice::Probe::Ok:
      reportErrors(now);
      break;
    case PortDevice::Probe::Gone:
      deviceGone();
      break;
    case PortDevice::Probe::Unsupported:
      errorTimer_->setEnabled(false);
      break;
  }
}

void TermiosCommPort::reportErrors(const LineCounters& now) {
  for (int code : LineEvents::errors(counters_, now)) post(code);
  counters_ = now;
}

// Reading stops only for a full input buffer; meanwhile the kernel's counters are the
// only news of what arrives, so they are looked at on a timer.
void TermiosCommPort::setReading(bool on) {
  if (!open_ || reading_ == on) return;
  device_.watchReadable(on);
  reading_ = on;
  errorTimer_->setEnabled(!on && !gone_);
}

void TermiosCommPort::setWriting(bool on) {
  if (!open_ || writing_ == on) return;
  device_.watchWritable(on);
  writing_ = on;
}

// Reported once; the device stays open but unwatched (a hung-up terminal is always
// readable) until the relay closes the port.
void TermiosCommPort::deviceGone() {
  if (gone_) return;
  gone_ = true;
  setReading(false);
  setWriting(false);
  drainTimer_->setEnabled(false);
  errorTimer_->setEnabled(false);
  breakTimer_->setEnabled(false);
  post(comm::comEventDCB);
}

void TermiosCommPort::post(int code) const {
  const uint64_t generation = generation_;
  auto* self = const_cast<TermiosCommPort*>(this);
  ++self->postedCodes_;
  loop_.post([self, alive = std::weak_ptr<int>(alive_), generation, code] {
    if (!alive.expired()) self->deliver(generation, code);
  });
}

void TermiosCommPort::postOnce(PostedCall& event) const {
  if (event.waiting()) return;
  ++const_cast<TermiosCommPort*>(this)->postedCodes_;
  loop_.post(event);
}

void TermiosCommPort::withdrawEvents() {
  for (PostedCall* event : {&receiveEvent_, &sendEvent_, &txFullEvent_, &writeOut_}) {
    event->withdraw();
  }
}

// Conditions are judged again on delivery: what was true when the event was posted may
// have changed in between (a send event promises an output below its threshold).
void TermiosCommPort::deliver(uint64_t generation, int code) {
  if (generation != generation_ || !open_) return;
  switch (code) {
    case kWriteOut:
      writeBlock();
      return;
    case comm::comEvReceive:
      if (rThreshold_ <= 0 || InBufferCount() < rThreshold_) return;
      deliverReceived(generation);
      return;
    case comm::comEvSend:
      // Filled again meanwhile: the next fall is owed the event.
      if (sThreshold_ <= 0 || unsent() >= static_cast<size_t>(sThreshold_)) return;
      sendArmed_ = false;
      break;
    default:
      break;
  }
  raise(code);
}

bool TermiosCommPort::raise(int code) {
  if (!OnComm) return true;
  const std::weak_ptr<int> alive = alive_;
  const int previous = event_;
  event_ = code;
  OnComm();
  if (alive.expired()) return false;
  event_ = previous;
  return true;
}

// The read filled the buffer and the handler made room: what waits in the kernel is read
// and handed over at once, block after block, instead of after another wait for the
// device. The handler's output of all of them leaves in one write (Output defers it to
// the end of this pass). A read that came with errors posts its receive event behind
// them, as any read does; so does the last read a pass allows.
void TermiosCommPort::deliverReceived(uint64_t generation) {
  for (int round = 1;; ++round) {
    if (!raise(comm::comEvReceive)) return;
    if (!moreMayWait_ || generation != generation_ || !open_ || gone_ || !reading_ ||
        in_.space() == 0) {
      return;
    }
    const Read read = readIn();
    if (read == Read::Nothing) return;
    if (read == Read::DataAfterErrors || round == kReadsPerPass) {
      postOnce(receiveEvent_);
      return;
    }
  }
}

}  // namespace zelkora
