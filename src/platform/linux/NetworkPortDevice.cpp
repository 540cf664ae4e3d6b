#include "platform/linux/NetworkPortDevice.h"

#include <sys/ioctl.h>

#include <algorithm>
#include <climits>
#include <optional>

#include "platform/CommPort.h"
#include "platform/NetworkAddress.h"

namespace zelkora {

namespace {

constexpr size_t ScratchSize = 64 * 1024;

PortDevice::Transfer fromStream(NetStream::Transfer t) {
  switch (t.status) {
    case NetStream::Transfer::Status::Moved:
      return {PortDevice::Transfer::Status::Moved, t.bytes};
    case NetStream::Transfer::Status::Gone:
      return {PortDevice::Transfer::Status::Gone, 0};
    case NetStream::Transfer::Status::Again:
      break;
  }
  return {};
}

Rfc2217Codec::StopBits stopBits(const LineSettings& line) {
  switch (line.stopHalfBits) {
    case 3:
      return Rfc2217Codec::StopBits::OneAndHalf;
    case 4:
      return Rfc2217Codec::StopBits::Two;
    default:
      return Rfc2217Codec::StopBits::One;
  }
}

// The server's UART can do one kind of flow control at a time; RTS/CTS wins over XON/XOFF
// as it loses no data bytes.
Rfc2217Codec::Flow flow(int handshaking) {
  switch (handshaking) {
    case comm::comXOnXoff:
      return Rfc2217Codec::Flow::XonXoff;
    case comm::comRTS:
    case comm::comRTSXOnXOff:
      return Rfc2217Codec::Flow::Hardware;
    default:
      return Rfc2217Codec::Flow::None;
  }
}

}  // namespace

NetworkPortDevice::NetworkPortDevice(EventLoop& loop, NetStream& stream)
    : loop_(loop), stream_(stream), rest_(loop.createTimer()) {
  rest_->setInterval(RestMs);
  rest_->onTick = [this] {
    rest_->setEnabled(false);
    resting_ = false;
    updateWatches();
  };
  stream_.setNotices({[this] { streamReadable(); }, [this] { streamWritable(); }});
}

NetworkPortDevice::~NetworkPortDevice() {
  close(0);
  stream_.setNotices({});
}

bool NetworkPortDevice::open(const std::string& path) {
  // An open asked for while one waits in its loop would cut that one's connection.
  if (opening_) return false;
  close(0);
  const std::optional<NetworkAddress> address = NetworkAddress::parse(path);
  if (!address) return false;
  opening_ = true;
  const uint64_t generation = ++generation_;
  std::optional<bool> connected;
  stream_.connect(address->host, address->port, ConnectTimeoutMs,
                  [&connected](bool ok) { connected = ok; });
  // The stream answers within its own time limit; the wait's own bound is a safety net.
  loop_.waitUntil([&] { return connected.has_value() || generation != generation_; },
                  ConnectTimeoutMs + 1000);
  if (generation != generation_ || !connected.value_or(false)) {
    stream_.close();
    opening_ = false;
    return false;
  }
  open_ = true;
  gone_ = false;
  suspended_ = false;
  early_.clear();
  earlyHead_ = 0;
  if (address->protocol == NetworkAddress::Protocol::Rfc2217) {
    codec_ = std::make_unique<Rfc2217Codec>();
    negotiating_ = true;
    flushOutbound();
    updateWatches();
    loop_.waitUntil(
        [&] {
          return generation != generation_ || gone_ ||
                 codec_->comPort() != Rfc2217Codec::ComPort::Asking;
        },
        NegotiationTimeoutMs);
    negotiating_ = false;
    if (generation != generation_ || gone_) {
      close(0);
      opening_ = false;
      return false;
    }
    // No answer in time: data goes; the settings follow if the server agrees later.
    codec_->stopWaiting();
  }
  opening_ = false;
  portReads_ = true;
  portWrites_ = false;
  updateWatches();
  if (!early_.empty()) notice(&Notices::readable);
  return true;
}

void NetworkPortDevice::close(int /*waitLimitMs*/) {
  ++generation_;
  stream_.close();
  codec_.reset();
  early_.clear();
  earlyHead_ = 0;
  open_ = negotiating_ = gone_ = portReads_ = portWrites_ = suspended_ = resting_ = false;
  rest_->setEnabled(false);
}

bool NetworkPortDevice::configure(const LineSettings& line, int handshaking) {
  if (!codec_) return true;  // plain TCP carries no line parameters
  codec_->setBaudRate(line.baud);
  codec_->setDataSize(static_cast<uint8_t>(line.dataBits));
  codec_->setParity(Rfc2217Codec::Parity::None);
  codec_->setStopBits(stopBits(line));
  codec_->setFlow(flow(handshaking));
  flushOutbound();
  return true;
}

void NetworkPortDevice::setLine(int line, bool on) {
  if (!codec_) return;
  if (line == TIOCM_DTR) codec_->setDTR(on);
  if (line == TIOCM_RTS) codec_->setRTS(on);
  flushOutbound();
}

// The lines are known only where the server speaks the COM-PORT option.
bool NetworkPortDevice::lineState() const {
  return codec_ && codec_->comPort() == Rfc2217Codec::ComPort::Active;
}

PortDevice::Probe NetworkPortDevice::modemLines(int& bits) const {
  bits = 0;
  if (!open_) return Probe::Unsupported;
  if (gone_) return Probe::Gone;
  if (!lineState()) return Probe::Unsupported;
  bits = codec_->modemLines();
  return Probe::Ok;
}

PortDevice::Probe NetworkPortDevice::counters(LineCounters& out) const {
  if (!open_) return Probe::Unsupported;
  if (gone_) return Probe::Gone;
  if (!lineState()) return Probe::Unsupported;
  out = codec_->counters();
  return Probe::Ok;
}

int NetworkPortDevice::outputQueue() const {
  if (!open_ || !codec_) return 0;
  return static_cast<int>(std::min<size_t>(codec_->outboundSize(), INT_MAX));
}

void NetworkPortDevice::suspendOutput(bool on) {
  suspended_ = on;
  updateWatches();
}

bool NetworkPortDevice::setBreak(bool on) {
  if (!codec_) return true;
  codec_->setBreak(on);
  flushOutbound();
  return true;
}

void NetworkPortDevice::discardOutput() {
  if (!codec_) return;
  codec_->purge(Rfc2217Codec::Purge::ToSend);
  flushOutbound();
}

size_t NetworkPortDevice::takeEarly(ByteRing::Pieces room) {
  const size_t n = room.copyIn({early_.data() + earlyHead_, early_.size() - earlyHead_});
  earlyHead_ += n;
  if (earlyHead_ == early_.size()) {
    early_.clear();
    earlyHead_ = 0;
  }
  return n;
}

PortDevice::Transfer NetworkPortDevice::read(ByteRing::Pieces room) {
  if (!open_) return {Transfer::Status::Gone, 0};
  if (!early_.empty() && room.size() > 0) {
    const size_t n = takeEarly(room);
    updateWatches();
    return {Transfer::Status::Moved, n};
  }
  if (gone_) return {Transfer::Status::Gone, 0};
  if (!codec_) {
    const Transfer t = fromStream(stream_.read(room));
    if (t.status == Transfer::Status::Gone) markGone();
    if (t.status == Transfer::Status::Moved) paceReads(t.bytes, room.size());
    return t;
  }
  // The server's answers would queue behind what it does not take: read no more.
  if (codec_->outboundSize() >= OutboundLimit) return {};
  size_t taken = 0;
  const size_t n = receive(room.size(), &taken);
  if (gone_) return {Transfer::Status::Gone, 0};
  room.copyIn({scratch_.data(), n});
  afterReceive();
  if (taken > 0) paceReads(taken, std::min(room.size(), ScratchSize));
  return n > 0 ? Transfer{Transfer::Status::Moved, n} : Transfer{};
}

// Reads up to `max` bytes from the server and decodes them in place in the scratch
// buffer; returns the data bytes among them.
size_t NetworkPortDevice::receive(size_t max, size_t* taken) {
  scratch_.resize(std::min(max, ScratchSize));
  if (scratch_.empty()) return 0;
  const NetStream::Transfer t = stream_.read({std::span<uint8_t>(scratch_), {}});
  if (t.status == NetStream::Transfer::Status::Gone) markGone();
  if (t.status != NetStream::Transfer::Status::Moved) return 0;
  if (taken != nullptr) *taken = t.bytes;
  return codec_->receive(scratch_.data(), t.bytes, scratch_.data());
}

// A server that passes on each few bytes as its UART hands them over sends a stream of
// small segments; taking each one as it comes costs a wake-up and a write downstream per
// segment, several times what the bytes are worth. A small read that follows another
// within RestMs lets the connection gather for RestMs. A byte after a quiet spell is
// taken at once; a dense stream waits at most RestMs a piece. A read that filled the room
// it was offered leaves the rest for the next read without a pause: a port with small
// buffers must not be held to a room's worth per rest.
void NetworkPortDevice::paceReads(size_t bytes, size_t room) {
  const int64_t now = loop_.nowMs();
  const bool dense = now - lastReadMs_ <= RestMs;
  lastReadMs_ = now;
  if (bytes >= RestBelowBytes || bytes >= room || !dense || resting_) return;
  resting_ = true;
  rest_->setEnabled(true);
  updateWatches();
}

void NetworkPortDevice::negotiationReadable() {
  const size_t n = receive(EarlyLimit - std::min(EarlyLimit, early_.size()));
  early_.insert(early_.end(), scratch_.begin(), scratch_.begin() + static_cast<ptrdiff_t>(n));
  afterReceive();
}

// Answers go out at once; a change of the lines or errors is noticed after the call.
void NetworkPortDevice::afterReceive() {
  flushOutbound();
  if (codec_ && codec_->takeLineNews()) notice(&Notices::changed);
  updateWatches();
}

PortDevice::Transfer NetworkPortDevice::write(ByteRing::Pieces bytes) {
  if (!open_ || gone_) return {Transfer::Status::Gone, 0};
  if (suspended_) return {};
  if (!codec_) {
    const Transfer t = fromStream(stream_.write(bytes));
    if (t.status == Transfer::Status::Gone) markGone();
    return t;
  }
  if (!canTakeData()) return {};
  const size_t room = OutboundLimit - codec_->outboundSize();
  const size_t first = std::min(room, bytes.first.size());
  const size_t second = std::min(room - first, bytes.second.size());
  codec_->sendData(bytes.first.data(), first);
  codec_->sendData(bytes.second.data(), second);
  flushOutbound();
  if (gone_) return {Transfer::Status::Gone, 0};
  return {Transfer::Status::Moved, first + second};
}

bool NetworkPortDevice::canTakeData() const {
  if (suspended_) return false;
  return !codec_ || (codec_->readyForData() && codec_->outboundSize() < OutboundLimit);
}

void NetworkPortDevice::flushOutbound() {
  if (!codec_ || gone_) return;
  const bool held = codec_->outboundSize() > 0;
  while (codec_->outboundSize() > 0) {
    const std::span<const uint8_t> out = codec_->outbound();
    // The stream only reads from the pieces it is given.
    auto* bytes = const_cast<uint8_t*>(out.data());
    const NetStream::Transfer t = stream_.write({std::span<uint8_t>(bytes, out.size()), {}});
    if (t.status == NetStream::Transfer::Status::Gone) {
      markGone();
      return;
    }
    if (t.status != NetStream::Transfer::Status::Moved) break;
    codec_->consume(t.bytes);
  }
  // The port learns of a queue that emptied from a notice, not from a look timed by the
  // line's speed: the connection takes bytes far faster than a line would send them.
  if (held && codec_->outboundSize() == 0 && !portWrites_) notice(&Notices::writable);
  updateWatches();
}

void NetworkPortDevice::watchReadable(bool on) {
  portReads_ = on;
  updateWatches();
  if (on && !early_.empty()) notice(&Notices::readable);
}

void NetworkPortDevice::watchWritable(bool on) {
  portWrites_ = on;
  updateWatches();
}

// The stream is watched for what the port wants and for what the codec must do itself:
// send what it holds, read the negotiation at open.
void NetworkPortDevice::updateWatches() {
  if (!open_ || gone_) return;
  const bool backlog = codec_ && codec_->outboundSize() >= OutboundLimit;
  const bool read = negotiating_ ? early_.size() < EarlyLimit : portReads_ && !backlog && !resting_;
  const bool pending = codec_ && codec_->outboundSize() > 0;
  stream_.watchReadable(read);
  stream_.watchWritable(pending || (portWrites_ && canTakeData()));
}

void NetworkPortDevice::streamReadable() {
  if (!open_) return;
  if (negotiating_) {
    negotiationReadable();
  } else if (portReads_ && notices_.readable) {
    notices_.readable();
  }
}

void NetworkPortDevice::streamWritable() {
  if (!open_ || gone_) return;
  flushOutbound();
  if (!gone_ && portWrites_ && canTakeData() && notices_.writable) notices_.writable();
}

// Reported to the port through its next read; a port not reading learns it from the next
// look at the lines or counters.
void NetworkPortDevice::markGone() {
  if (gone_) return;
  gone_ = true;
  stream_.watchReadable(false);
  stream_.watchWritable(false);
  if (portReads_) notice(&Notices::readable);
  notice(&Notices::changed);
}

void NetworkPortDevice::notice(std::function<void()> Notices::*which) {
  const std::weak_ptr<int> alive = alive_;
  const uint64_t generation = generation_;
  loop_.post([this, alive, generation, which] {
    if (alive.expired() || generation != generation_ || !open_) return;
    if (notices_.*which) (notices_.*which)();
  });
}

}  // namespace zelkora
