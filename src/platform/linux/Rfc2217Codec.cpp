#include "platform/linux/Rfc2217Codec.h"

#include <sys/ioctl.h>

#include <cstddef>  // libtelnet.h uses size_t without including its header
#include <cstring>
#include <new>

#include <libtelnet.h>

namespace zelkora {

namespace {

constexpr uint8_t Binary = TELNET_TELOPT_BINARY;
constexpr uint8_t SuppressGoAhead = TELNET_TELOPT_SGA;

// What the client does of its own and lets the server do; everything else is refused.
const telnet_telopt_t Options[] = {
    {Binary, TELNET_WILL, TELNET_DO},
    {SuppressGoAhead, TELNET_WILL, TELNET_DO},
    {Rfc2217Codec::ComPortOption, TELNET_WILL, TELNET_DONT},
    {-1, 0, 0},
};

// NOTIFY-MODEMSTATE bits: the lines, and what moved since the last report.
constexpr uint8_t ModemDeltaCts = 0x01;
constexpr uint8_t ModemDeltaDsr = 0x02;
constexpr uint8_t ModemRingEnded = 0x04;
constexpr uint8_t ModemDeltaCd = 0x08;
constexpr uint8_t ModemCts = 0x10;
constexpr uint8_t ModemDsr = 0x20;
constexpr uint8_t ModemRing = 0x40;
constexpr uint8_t ModemCd = 0x80;

// NOTIFY-LINESTATE bits.
constexpr uint8_t LineOverrun = 0x02;
constexpr uint8_t LineParity = 0x04;
constexpr uint8_t LineFraming = 0x08;
constexpr uint8_t LineBreak = 0x10;

}  // namespace

Rfc2217Codec::Rfc2217Codec() {
  telnet_ = telnet_init(Options, &Rfc2217Codec::onTelnetEvent, 0, this);
  if (telnet_ == nullptr) throw std::bad_alloc();
  telnet_negotiate(telnet_, TELNET_WILL, Binary);
  telnet_negotiate(telnet_, TELNET_DO, Binary);
  telnet_negotiate(telnet_, TELNET_WILL, SuppressGoAhead);
  telnet_negotiate(telnet_, TELNET_DO, SuppressGoAhead);
  telnet_negotiate(telnet_, TELNET_WILL, ComPortOption);
}

Rfc2217Codec::~Rfc2217Codec() {
  telnet_free(telnet_);
}

size_t Rfc2217Codec::receive(const uint8_t* bytes, size_t count, uint8_t* data) {
  dataOut_ = data;
  dataCount_ = 0;
  reader_.feed(bytes, count);
  dataOut_ = nullptr;
  return dataCount_;
}

void Rfc2217Codec::sendData(const uint8_t* bytes, size_t count) {
  telnet_send(telnet_, reinterpret_cast<const char*>(bytes), count);
}

std::span<const uint8_t> Rfc2217Codec::outbound() const {
  return {out_.data() + outHead_, out_.size() - outHead_};
}

void Rfc2217Codec::consume(size_t n) {
  outHead_ += std::min(n, outboundSize());
  if (outHead_ == out_.size()) {
    out_.clear();
    outHead_ = 0;
  } else if (outHead_ >= 4096 && outHead_ * 2 >= out_.size()) {
    out_.erase(out_.begin(), out_.begin() + static_cast<ptrdiff_t>(outHead_));
    outHead_ = 0;
  }
}

void Rfc2217Codec::append(const uint8_t* bytes, size_t count) {
  out_.insert(out_.end(), bytes, bytes + count);
}

void Rfc2217Codec::setBaudRate(uint32_t baud) {
  wanted_.baud = baud;
  if (comPort_ == ComPort::Active) sendBaud(baud);
}

void Rfc2217Codec::setDataSize(uint8_t bits) {
  wanted_.dataSize = bits;
  if (comPort_ == ComPort::Active) sendSubcommand(SetDataSize, bits);
}

void Rfc2217Codec::setParity(Parity parity) {
  wanted_.parity = parity;
  if (comPort_ == ComPort::Active) sendSubcommand(SetParity, static_cast<uint8_t>(parity));
}

void Rfc2217Codec::setStopBits(StopBits stop) {
  wanted_.stop = stop;
  if (comPort_ == ComPort::Active) sendSubcommand(SetStopSize, static_cast<uint8_t>(stop));
}

void Rfc2217Codec::setFlow(Flow flow) {
  wanted_.flow = flow;
  if (comPort_ == ComPort::Active) sendSubcommand(SetControl, static_cast<uint8_t>(flow));
}

void Rfc2217Codec::setDTR(bool on) {
  wanted_.dtr = on;
  if (comPort_ == ComPort::Active) sendSubcommand(SetControl, on ? DtrOn : DtrOff);
}

void Rfc2217Codec::setRTS(bool on) {
  wanted_.rts = on;
  if (comPort_ == ComPort::Active) sendSubcommand(SetControl, on ? RtsOn : RtsOff);
}

void Rfc2217Codec::setBreak(bool on) {
  wanted_.brk = on;
  if (comPort_ == ComPort::Active) sendSubcommand(SetControl, on ? BreakOn : BreakOff);
}

void Rfc2217Codec::purge(Purge which) {
  if (comPort_ == ComPort::Active) sendSubcommand(PurgeData, static_cast<uint8_t>(which));
}

bool Rfc2217Codec::takeLineNews() {
  const bool news = lineNews_;
  lineNews_ = false;
  return news;
}

void Rfc2217Codec::sendBaud(uint32_t baud) {
  const uint8_t value[4] = {static_cast<uint8_t>(baud >> 24), static_cast<uint8_t>(baud >> 16),
                            static_cast<uint8_t>(baud >> 8), static_cast<uint8_t>(baud)};
  sendSubcommand(SetBaudRate, value, sizeof value);
}

void Rfc2217Codec::sendSubcommand(uint8_t code, const uint8_t* value, size_t count) {
  uint8_t payload[8];
  payload[0] = code;
  std::memcpy(payload + 1, value, count);
  telnet_subnegotiation(telnet_, ComPortOption, reinterpret_cast<const char*>(payload), count + 1);
}

// Everything remembered goes out, in the order a port is set up: the line format, its
// flow control, the output lines, the break state, then what the server is to report.
void Rfc2217Codec::activate() {
  comPort_ = ComPort::Active;
  const Wanted& w = wanted_;
  if (w.baud) sendBaud(*w.baud);
  if (w.dataSize) sendSubcommand(SetDataSize, *w.dataSize);
  if (w.parity) sendSubcommand(SetParity, static_cast<uint8_t>(*w.parity));
  if (w.stop) sendSubcommand(SetStopSize, static_cast<uint8_t>(*w.stop));
  if (w.flow) sendSubcommand(SetControl, static_cast<uint8_t>(*w.flow));
  if (w.dtr) sendSubcommand(SetControl, *w.dtr ? DtrOn : DtrOff);
  if (w.rts) sendSubcommand(SetControl, *w.rts ? RtsOn : RtsOff);
  if (w.brk) sendSubcommand(SetControl, *w.brk ? BreakOn : BreakOff);
  sendSubcommand(SetLineStateMask, LineStateMask);
  sendSubcommand(SetModemStateMask, ModemStateMask);
}

void Rfc2217Codec::onTelnetEvent(telnet_t* /*telnet*/, telnet_event_t* event, void* self) {
  static_cast<Rfc2217Codec*>(self)->telnetEvent(*event);
}

// libtelnet sees only negotiation here (the reader splits the stream), so its events are
// the replies it queues and the options it switched.
void Rfc2217Codec::telnetEvent(const telnet_event_t& event) {
  switch (event.type) {
    case TELNET_EV_SEND:
      append(reinterpret_cast<const uint8_t*>(event.data.buffer), event.data.size);
      break;
    case TELNET_EV_DO:
      if (event.neg.telopt == ComPortOption) activate();
      break;
    case TELNET_EV_DONT:
      if (event.neg.telopt == ComPortOption) comPort_ = ComPort::Refused;
      break;
    default:
      break;
  }
}

// Data never runs ahead of the bytes it came from, so decoding in place is safe.
void Rfc2217Codec::data(const uint8_t* bytes, size_t count) {
  std::memmove(dataOut_ + dataCount_, bytes, count);
  dataCount_ += count;
}

void Rfc2217Codec::negotiation(uint8_t command, uint8_t option) {
  // libtelnet says nothing when the server refuses what the client asked for.
  if (command == TelnetReader::DONT && option == ComPortOption && comPort_ == ComPort::Asking) {
    comPort_ = ComPort::Refused;
  }
  const uint8_t triple[3] = {TelnetReader::IAC, command, option};
  telnet_recv(telnet_, reinterpret_cast<const char*>(triple), sizeof triple);
}

void Rfc2217Codec::subnegotiation(const uint8_t* payload, size_t count) {
  if (count == 0) return;
  const uint8_t code = payload[0];
  switch (code) {
    case ServerReply + NotifyModemState:
      if (count >= 2) modemState(payload[1]);
      break;
    case ServerReply + NotifyLineState:
      if (count >= 2) lineState(payload[1]);
      break;
    case ServerReply + FlowControlSuspend:
      suspended_ = true;
      break;
    case ServerReply + FlowControlResume:
      suspended_ = false;
      break;
    default:
      // Answers to the settings are not waited for and change nothing.
      break;
  }
}

void Rfc2217Codec::modemState(uint8_t state) {
  int lines = 0;
  if ((state & ModemCts) != 0) lines |= TIOCM_CTS;
  if ((state & ModemDsr) != 0) lines |= TIOCM_DSR;
  if ((state & ModemRing) != 0) lines |= TIOCM_RI;
  if ((state & ModemCd) != 0) lines |= TIOCM_CD;
  // A change the server reports without the line looking different now went and came
  // back between two reports: the counters keep it, as the kernel's do.
  if ((state & ModemDeltaCts) != 0) ++counters_.cts;
  if ((state & ModemDeltaDsr) != 0) ++counters_.dsr;
  if ((state & ModemRingEnded) != 0) ++counters_.rng;
  if ((state & ModemDeltaCd) != 0) ++counters_.dcd;
  if (lines != lines_ ||
      (state & (ModemDeltaCts | ModemDeltaDsr | ModemRingEnded | ModemDeltaCd)) != 0) {
    lineNews_ = true;
  }
  lines_ = lines;
}

void Rfc2217Codec::lineState(uint8_t state) {
  if ((state & LineOverrun) != 0) ++counters_.overrun;
  if ((state & LineParity) != 0) ++counters_.parity;
  if ((state & LineFraming) != 0) ++counters_.frame;
  if ((state & LineBreak) != 0) ++counters_.brk;
  if ((state & (LineOverrun | LineParity | LineFraming | LineBreak)) != 0) lineNews_ = true;
}

}  // namespace zelkora
