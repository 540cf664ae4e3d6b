/*
 * Plays a device server speaking telnet with the RFC 2217 com-port option over one simulated
 * connection at a time, bridged to a simulated serial line. Client bytes go through libtelnet:
 * plain data lands in toLine_ for the line to take with nextByte(), while com-port subnegotiations
 * are recorded, applied to the line and optionally answered. Line bytes and state reports go the
 * other way through libtelnet into toClient_ and out on the connection. accept() builds a fresh
 * telnet state and hangUp() frees it; behaviour switches let tests make the server refuse, stay
 * silent or hold a fixed speed.
 */
#include "sim/support/SimRfc2217Server.h"

#include <cstddef>  // libtelnet.h uses size_t without including its header

#include <libtelnet.h>

#include "sim/support/SimLoop.h"

namespace zelkora::sim {

namespace {

constexpr uint8_t ComPort = 44;
// Server replies carry the client's subcommand code plus this offset, as answer() builds them.
constexpr uint8_t Reply = 100;

// Entries give the option, what the server itself does, and what it asks of the client: binary and
// suppress-go-ahead both ways, and the com-port option only from the client.
const telnet_telopt_t Agreeing[] = {
    {TELNET_TELOPT_BINARY, TELNET_WILL, TELNET_DO},
    {TELNET_TELOPT_SGA, TELNET_WILL, TELNET_DO},
    {ComPort, TELNET_WONT, TELNET_DO},
    {-1, 0, 0},
};
// Without a com-port entry libtelnet declines the client's offer of it.
const telnet_telopt_t Refusing[] = {
    {TELNET_TELOPT_BINARY, TELNET_WILL, TELNET_DO},
    {TELNET_TELOPT_SGA, TELNET_WILL, TELNET_DO},
    {-1, 0, 0},
};

}  // namespace

SimRfc2217Server::SimRfc2217Server(SimLoop& loop, SimCableEnd& line) : loop_(loop), line_(line) {
  // Attached for the server's lifetime; the destructor hangs up first, then detaches.
  line_.attach(this);
}

SimRfc2217Server::~SimRfc2217Server() {
  hangUp();
  line_.attach(nullptr);
}

void SimRfc2217Server::accept(SimNetLink::End& connection) {
  // A new connection drops the old one.
  hangUp();
  connection_ = &connection;
  telnet_ = telnet_init(behaviour.refuseComPort ? Refusing : Agreeing,
                        &SimRfc2217Server::onTelnetEvent, 0, this);
  comPortActive_ = false;
  suspendedByClient_ = false;
  subcommands_.clear();
  // Every modem-state bit is reported until the client sets a mask, while line-state reports need
  // the client's mask first.
  modemMask_ = 0xFF;
  lineMask_ = 0;
  connection.onReadable = [this] { pumpFromClient(); };
  connection.onWritable = [this] { flushToClient(); };
  connection.onClosed = [this] { hangUp(); };
  // Without sendOpening the server only answers the client's negotiation.
  if (behaviour.sendOpening) {
    telnet_negotiate(telnet_, TELNET_WILL, TELNET_TELOPT_SGA);
    telnet_negotiate(telnet_, TELNET_DO, TELNET_TELOPT_SGA);
    telnet_negotiate(telnet_, TELNET_DO, TELNET_TELOPT_BINARY);
    telnet_negotiate(telnet_, TELNET_WILL, TELNET_TELOPT_BINARY);
    if (!behaviour.refuseComPort) telnet_negotiate(telnet_, TELNET_DO, ComPort);
  }
}

void SimRfc2217Server::hangUp() {
  if (connection_ == nullptr) return;
  SimNetLink::End* connection = connection_;
  connection_ = nullptr;
  // Callbacks are unhooked before close, so a notice already queued for this end finds nothing to
  // call.
  connection->onReadable = nullptr;
  connection->onWritable = nullptr;
  connection->onClosed = nullptr;
  connection->close();
  telnet_free(telnet_);
  telnet_ = nullptr;
  // Pending output is dropped, while toLine_ is left for the line to drain.
  toClient_.clear();
  comPortActive_ = false;
}

void SimRfc2217Server::suspendClient(bool on) {
  // Reply + 8 suspends the client and Reply + 9 resumes it, sent unprompted.
  sendSubnegotiation({static_cast<uint8_t>(Reply + (on ? 8 : 9))});
}

void SimRfc2217Server::onTelnetEvent(telnet_t* /*telnet*/, telnet_event_t* event, void* self) {
  static_cast<SimRfc2217Server*>(self)->telnetEvent(*event);
}

void SimRfc2217Server::telnetEvent(const telnet_event_t& event) {
  switch (event.type) {
    case TELNET_EV_SEND: {
      const auto* p = reinterpret_cast<const uint8_t*>(event.data.buffer);
      toClient_.insert(toClient_.end(), p, p + event.data.size);
      // What the link does not take now waits for onWritable.
      flushToClient();
      break;
    }
    case TELNET_EV_DATA: {
      const auto* p = reinterpret_cast<const uint8_t*>(event.data.buffer);
      toLine_.insert(toLine_.end(), p, p + event.data.size);
      line_.kick();
      break;
    }
    case TELNET_EV_WILL:
      if (event.neg.telopt == ComPort) {
        comPortActive_ = true;
        // Accepting the option brings a first modem-state report with no deltas.
        notifyModemState(0);
      }
      break;
    case TELNET_EV_WONT:
      if (event.neg.telopt == ComPort) comPortActive_ = false;
      break;
    case TELNET_EV_SUBNEGOTIATION:
      // Subnegotiations before the client agreed to the option are ignored.
      if (event.sub.telopt == ComPort && comPortActive_) {
        subcommand(reinterpret_cast<const uint8_t*>(event.sub.buffer), event.sub.size);
      }
      break;
    default:
      break;
  }
}

void SimRfc2217Server::subcommand(const uint8_t* payload, size_t count) {
  if (count == 0) return;
  const uint8_t code = payload[0];
  // Every subcommand is logged, including ones not understood.
  const std::vector<uint8_t> value(payload + 1, payload + count);
  subcommands_.push_back({code, value});
  // Changes build on the current format and are written back once at the end, even for codes that
  // change nothing.
  LineFormat format = line_.format();
  bool answerIt = behaviour.answerSubcommands;
  switch (code) {
    case 1:  // SET-BAUDRATE
      if (value.size() == 4) {
        // Big-endian: bytes 00 00 25 80 give 9600; a zero speed leaves the format as it was.
        const uint32_t baud = (uint32_t{value[0]} << 24) | (uint32_t{value[1]} << 16) |
                              (uint32_t{value[2]} << 8) | value[3];
        if (baud != 0) format.speed = static_cast<int32_t>(baud);
      }
      break;
    case 2:  // SET-DATASIZE
      if (!value.empty() && value[0] >= 5 && value[0] <= 8) format.dataBits = value[0];
      break;
    case 4:  // SET-STOPSIZE
      // 2 gives two stop bits, 3 gives 1.5, and any other value one.
      if (!value.empty()) format.stopBits = value[0] == 2 ? 2.0 : value[0] == 3 ? 1.5 : 1.0;
      break;
    case 5:  // SET-CONTROL
      if (value.empty()) break;
      // 1 to 3 pick no, software or hardware flow; 5 and 6 set and clear break, 8 and 9 raise and
      // drop DTR, 11 and 12 do the same for RTS.
      switch (value[0]) {
        case 1:
          line_.setHardwareFlow(std::nullopt);
          line_.setSoftwareFlow(false);
          break;
        case 2:
          line_.setHardwareFlow(std::nullopt);
          line_.setSoftwareFlow(true);
          break;
        case 3:
          line_.setHardwareFlow(Signal::CTS);
          line_.setSoftwareFlow(false);
          break;
        case 5:
        case 6:
          line_.setBreak(value[0] == 5);
          break;
        case 8:
        case 9:
          line_.setOutput(Signal::DTR, value[0] == 8);
          // Line changes are answered only if answerLines also allows it.
          answerIt = answerIt && behaviour.answerLines;
          break;
        case 11:
        case 12:
          line_.setOutput(Signal::RTS, value[0] == 11);
          answerIt = answerIt && behaviour.answerLines;
          break;
        default:
          break;
      }
      break;
    case 8:  // FLOWCONTROL-SUSPEND from the client
    case 9:
      suspendedByClient_ = code == 8;
      // The client's suspend and resume are recorded and never answered.
      answerIt = false;
      break;
    case 10:
      if (!value.empty()) lineMask_ = value[0];
      break;
    case 11:
      if (!value.empty()) modemMask_ = value[0];
      break;
    case 12:  // PURGE-DATA
      // Only values 2 and 3 clear the bytes waiting for the line.
      if (!value.empty() && (value[0] == 2 || value[0] == 3)) toLine_.clear();
      break;
    default:
      answerIt = false;
      break;
  }
  // A fixed speed overrides the request, yet the answer still echoes the requested value.
  if (behaviour.fixedSpeed != 0) format.speed = behaviour.fixedSpeed;
  line_.setFormat(format);
  if (answerIt) answer(code, value);
}

void SimRfc2217Server::answer(uint8_t code, const std::vector<uint8_t>& value) {
  std::vector<uint8_t> payload{static_cast<uint8_t>(Reply + code)};
  payload.insert(payload.end(), value.begin(), value.end());
  sendSubnegotiation(payload);
}

void SimRfc2217Server::sendSubnegotiation(const std::vector<uint8_t>& payload) {
  if (telnet_ == nullptr) return;
  telnet_subnegotiation(telnet_, ComPort, reinterpret_cast<const char*>(payload.data()),
                        payload.size());
}

// Reads only what the line buffer has room for: a slow line holds the client back.
void SimRfc2217Server::pumpFromClient() {
  while (connection_ != nullptr && connection_->available() > 0 && toLine_.size() < LineBuffer) {
    // libtelnet strips telnet commands, so fewer bytes may reach toLine_ than were read; the loop
    // reads again while room remains.
    const std::vector<uint8_t> bytes = connection_->read(LineBuffer - toLine_.size());
    telnet_recv(telnet_, reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }
}

void SimRfc2217Server::flushToClient() {
  if (connection_ == nullptr || toClient_.empty()) return;
  // The link takes what its send buffer holds; the rest stays for the next onWritable.
  const size_t n = connection_->write(toClient_);
  toClient_.erase(toClient_.begin(), toClient_.begin() + static_cast<ptrdiff_t>(n));
}

uint8_t SimRfc2217Server::modemState() const {
  uint8_t state = 0;
  if (line_.input(Signal::CTS)) state |= 0x10;
  if (line_.input(Signal::DSR)) state |= 0x20;
  if (line_.input(Signal::RI)) state |= 0x40;
  if (line_.input(Signal::CD)) state |= 0x80;
  return state;
}

void SimRfc2217Server::notifyModemState(uint8_t deltas) {
  if (!comPortActive_) return;
  // Deltas use the low four bits and the state the high four, so one byte carries both, masked.
  const uint8_t report = static_cast<uint8_t>((modemState() | deltas) & modemMask_);
  // A change the client masked out sends nothing; the first report, with no deltas, always goes.
  if (deltas != 0 && (deltas & modemMask_) == 0) return;
  sendSubnegotiation({Reply + 7, report});
}

bool SimRfc2217Server::nextByte(uint8_t& byte) {
  if (toLine_.empty()) return false;
  byte = toLine_.front();
  toLine_.pop_front();
  ++bytesToLine_;
  // At exactly half full the client is pumped again from a loop event rather than inside the
  // line's call.
  if (toLine_.size() == LineBuffer / 2) {
    const std::weak_ptr<int> alive = alive_;
    loop_.callAtUs(loop_.nowUs(), [this, alive] {
      if (!alive.expired()) pumpFromClient();
    });
  }
  return true;
}

void SimRfc2217Server::received(const uint8_t* bytes, size_t count) {
  // Line bytes arriving with no connection are dropped.
  if (telnet_ == nullptr) return;
  telnet_send(telnet_, reinterpret_cast<const char*>(bytes), count);
}

void SimRfc2217Server::framingError() {
  // Reported only when the client's line mask lets the bit through.
  if (comPortActive_ && (lineMask_ & 0x08) != 0) sendSubnegotiation({Reply + 6, 0x08});
}

void SimRfc2217Server::breakChanged(bool on) {
  if (on && comPortActive_ && (lineMask_ & 0x10) != 0) sendSubnegotiation({Reply + 6, 0x10});
}

void SimRfc2217Server::inputsChanged(uint8_t changed) {
  uint8_t deltas = 0;
  if ((changed & bitOf(Signal::CTS)) != 0) deltas |= 0x01;
  if ((changed & bitOf(Signal::DSR)) != 0) deltas |= 0x02;
  // Only a falling ring sets its delta bit.
  if ((changed & bitOf(Signal::RI)) != 0 && !line_.input(Signal::RI)) deltas |= 0x04;
  if ((changed & bitOf(Signal::CD)) != 0) deltas |= 0x08;
  // A rising ring has no change bit of its own: the state carries it.
  if (deltas == 0 && (changed & bitOf(Signal::RI)) != 0) {
    // A rising ring alone sends just the state, ring bit included, if the mask allows it.
    if (comPortActive_ && (modemMask_ & 0x40) != 0) {
      sendSubnegotiation({Reply + 7, static_cast<uint8_t>(modemState() & modemMask_)});
    }
    return;
  }
  notifyModemState(deltas);
}

}  // namespace zelkora::sim
