#pragma once
// The client's side of a serial port on a device server (RFC 2217 over Telnet), as bytes
// in and bytes out: it does no I/O and keeps no clock, so the same codec runs on a socket
// and in the simulated world.
//
// Telnet: at construction it asks for binary transmission both ways, suppressed go-ahead
// both ways and the COM-PORT option (libtelnet keeps the option states by RFC 1143's
// Q method and escapes what is sent); any other option the server offers or asks for is
// refused. What the server sends is split by a TelnetReader, which hands on only bounded
// subnegotiations of the COM-PORT option.
//
// Settings (speed, data size, parity, stop size, flow control, DTR, RTS, break) are
// remembered and sent while the option is active, and all again when it becomes active,
// together with the masks that ask for every modem-line change and the line errors. No
// answer of the server is waited for: servers leave some unanswered (ser2net on a
// pseudo-terminal never answers DTR or RTS) and answer others with other values.
//
// The server's NOTIFY-MODEMSTATE and NOTIFY-LINESTATE become modem lines (TIOCM_* bits)
// and running counters of changes and errors in the form the kernel gives for a local
// port, so that the same LineEvents turns them into the same port events.
// FLOWCONTROL-SUSPEND holds data back until FLOWCONTROL-RESUME; flow control of the line
// itself is the server's (the codec never holds data on the CTS it reports).
//
// Memory: received subnegotiations are bounded by the reader; what the codec queues for
// the server in answer to received bytes is at most a fixed multiple of those bytes, and
// the caller keeps the queue bounded by reading no more while it is long.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/linux/LineEvents.h"
#include "platform/linux/TelnetReader.h"

struct telnet_t;
union telnet_event_t;

namespace zelkora {

class Rfc2217Codec : private TelnetReader::Listener {
 public:
  static constexpr uint8_t ComPortOption = 44;

  enum class ComPort { Asking, Active, Refused };
  enum class Parity : uint8_t { None = 1, Odd = 2, Even = 3, Mark = 4, Space = 5 };
  enum class StopBits : uint8_t { One = 1, Two = 2, OneAndHalf = 3 };
  enum class Flow : uint8_t { None = 1, XonXoff = 2, Hardware = 3 };
  // The server's buffers: what it received from the line, what it has still to send on it.
  enum class Purge : uint8_t { Received = 1, ToSend = 2, Both = 3 };

  // Client subcommands; the server answers with the code plus 100.
  enum Subcommand : uint8_t {
    Signature = 0,
    SetBaudRate = 1,
    SetDataSize = 2,
    SetParity = 3,
    SetStopSize = 4,
    SetControl = 5,
    NotifyLineState = 6,
    NotifyModemState = 7,
    FlowControlSuspend = 8,
    FlowControlResume = 9,
    SetLineStateMask = 10,
    SetModemStateMask = 11,
    PurgeData = 12,
  };
  static constexpr uint8_t ServerReply = 100;

  // SET-CONTROL values used here.
  enum Control : uint8_t {
    BreakOn = 5,
    BreakOff = 6,
    DtrOn = 8,
    DtrOff = 9,
    RtsOn = 11,
    RtsOff = 12,
  };
  // The masks sent at activation: every modem line and its change; break, framing,
  // parity and overrun errors.
  static constexpr uint8_t ModemStateMask = 0xFF;
  static constexpr uint8_t LineStateMask = 0x1E;

  Rfc2217Codec();
  ~Rfc2217Codec() override;
  Rfc2217Codec(const Rfc2217Codec&) = delete;
  Rfc2217Codec& operator=(const Rfc2217Codec&) = delete;

  // Takes bytes from the server; writes the data bytes among them to `data`, which has
  // room for `count` bytes (it may be `bytes` itself: decoding in place), and returns
  // their number.
  size_t receive(const uint8_t* bytes, size_t count, uint8_t* data);

  // Data for the server, escaped, after everything queued before it.
  void sendData(const uint8_t* bytes, size_t count);
  // What is to be written to the server, oldest first; `consume(n)` drops the first n.
  std::span<const uint8_t> outbound() const;
  size_t outboundSize() const { return out_.size() - outHead_; }
  void consume(size_t n);

  void setBaudRate(uint32_t baud);
  void setDataSize(uint8_t bits);
  void setParity(Parity parity);
  void setStopBits(StopBits stop);
  void setFlow(Flow flow);
  void setDTR(bool on);
  void setRTS(bool on);
  void setBreak(bool on);
  // Sent only while the option is active; a purge asked for before that has nothing of
  // this connection to act on.
  void purge(Purge which);

  ComPort comPort() const { return comPort_; }
  // The caller's bound for the server's answer has passed: data may go without it (the
  // option still becomes active if the server agrees later).
  void stopWaiting() { stoppedWaiting_ = true; }
  // Whether data may be sent now: the option is settled (or waited for long enough) and
  // the server has not suspended the flow.
  bool readyForData() const {
    return (comPort_ != ComPort::Asking || stoppedWaiting_) && !suspended_;
  }
  bool suspended() const { return suspended_; }

  // TIOCM_CTS, TIOCM_DSR, TIOCM_CD and TIOCM_RI as the server last reported them.
  int modemLines() const { return lines_; }
  const LineCounters& counters() const { return counters_; }
  // True once after the lines or counters changed.
  bool takeLineNews();

  // Subnegotiations the reader dropped (another option, too long, cut short).
  uint64_t droppedSubnegotiations() const { return reader_.dropped(); }

 private:
  struct Wanted {
    std::optional<uint32_t> baud;
    std::optional<uint8_t> dataSize;
    std::optional<Parity> parity;
    std::optional<StopBits> stop;
    std::optional<Flow> flow;
    std::optional<bool> dtr;
    std::optional<bool> rts;
    std::optional<bool> brk;
  };

  static void onTelnetEvent(telnet_t* telnet, telnet_event_t* event, void* self);
  void telnetEvent(const telnet_event_t& event);

  void data(const uint8_t* bytes, size_t count) override;
  void negotiation(uint8_t command, uint8_t option) override;
  void subnegotiation(const uint8_t* payload, size_t count) override;

  void activate();
  void sendSubcommand(uint8_t code, const uint8_t* value, size_t count);
  void sendSubcommand(uint8_t code, uint8_t value) { sendSubcommand(code, &value, 1); }
  void sendBaud(uint32_t baud);
  void modemState(uint8_t state);
  void lineState(uint8_t state);
  void append(const uint8_t* bytes, size_t count);

  telnet_t* telnet_ = nullptr;
  TelnetReader reader_{*this, ComPortOption};
  std::vector<uint8_t> out_;
  size_t outHead_ = 0;
  uint8_t* dataOut_ = nullptr;
  size_t dataCount_ = 0;

  ComPort comPort_ = ComPort::Asking;
  bool stoppedWaiting_ = false;
  bool suspended_ = false;
  Wanted wanted_;

  int lines_ = 0;
  LineCounters counters_;
  bool lineNews_ = false;
};

}  // namespace zelkora
