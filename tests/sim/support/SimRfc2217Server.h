#pragma once
// A serial device server of the simulated world: on the network side an RFC 2217 server
// (its Telnet layer from libtelnet, as an independent reading of what the client sends),
// on the line side a UART on a simulated cable. The client's settings become the UART's
// format, flow control, output lines and break; what the UART receives goes to the
// client, escaped; its input lines and line errors go to the client as NOTIFY-MODEMSTATE
// and NOTIFY-LINESTATE, as the client's masks ask.
//
// Like a real server it reads from the network only while its buffer towards the line has
// room, so a slow line holds the client back through the connection. Its behaviour can be
// made awkward: refusing the COM-PORT option, answering no subcommand, answering DTR and
// RTS never (as ser2net does on a pseudo-terminal); latency, stalls and drops are the
// link's (SimNetLink).

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "sim/support/LineDevice.h"
#include "sim/support/SimCable.h"
#include "sim/support/SimNetLink.h"

struct telnet_t;
union telnet_event_t;

namespace zelkora::sim {

class SimLoop;

class SimRfc2217Server : private LineDevice {
 public:
  static constexpr size_t LineBuffer = 4096;

  struct Behaviour {
    bool refuseComPort = false;
    bool answerSubcommands = true;
    bool answerLines = false;  // DTR and RTS
    bool sendOpening = true;   // the server's own requests as soon as a client connects
    // When not 0, the line runs at this speed whatever the client asks (a server set up
    // with a fixed speed, or a pseudo-terminal behind one, which has no speed at all).
    int32_t fixedSpeed = 0;
  };

  struct Subcommand {
    uint8_t code;
    std::vector<uint8_t> value;
  };

  // The server's UART is plugged into `line` as a port would be (DTE).
  SimRfc2217Server(SimLoop& loop, SimCableEnd& line);
  ~SimRfc2217Server() override;
  SimRfc2217Server(const SimRfc2217Server&) = delete;
  SimRfc2217Server& operator=(const SimRfc2217Server&) = delete;

  // A client connected on `connection`: a fresh Telnet state, the line as it was.
  void accept(SimNetLink::End& connection);
  // The server ends the connection (as when it is stopped).
  void hangUp();
  bool connected() const { return connection_ != nullptr; }

  Behaviour behaviour;
  bool comPortActive() const { return comPortActive_; }
  // Every COM-PORT subcommand the client sent on the current connection, in order.
  const std::vector<Subcommand>& subcommands() const { return subcommands_; }
  uint8_t modemStateMask() const { return modemMask_; }
  uint8_t lineStateMask() const { return lineMask_; }
  bool suspendedByClient() const { return suspendedByClient_; }
  // Sends FLOWCONTROL-SUSPEND or -RESUME to the client.
  void suspendClient(bool on);
  // Bytes the client sent, as they went on the line.
  size_t bytesToLine() const { return bytesToLine_; }
  SimCableEnd& line() { return line_; }

 private:
  static void onTelnetEvent(telnet_t* telnet, telnet_event_t* event, void* self);
  void telnetEvent(const telnet_event_t& event);
  void subcommand(const uint8_t* payload, size_t count);
  void answer(uint8_t code, const std::vector<uint8_t>& value);
  void sendSubnegotiation(const std::vector<uint8_t>& payload);
  void pumpFromClient();
  void flushToClient();
  uint8_t modemState() const;
  void notifyModemState(uint8_t deltas);

  bool nextByte(uint8_t& byte) override;
  void received(const uint8_t* bytes, size_t count) override;
  void framingError() override;
  void breakChanged(bool on) override;
  void inputsChanged(uint8_t changed) override;

  SimLoop& loop_;
  SimCableEnd& line_;
  SimNetLink::End* connection_ = nullptr;
  telnet_t* telnet_ = nullptr;
  std::deque<uint8_t> toLine_;
  std::vector<uint8_t> toClient_;
  bool comPortActive_ = false;
  bool suspendedByClient_ = false;
  std::vector<Subcommand> subcommands_;
  uint8_t modemMask_ = 0xFF;
  uint8_t lineMask_ = 0;
  size_t bytesToLine_ = 0;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace zelkora::sim
