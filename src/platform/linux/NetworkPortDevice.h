#pragma once
// A serial port on a device server, below the same port logic as a local one: the device
// of a COM name mapped to "rfc2217://host:port" or "tcp://host:port".
//
// Open makes the connection (the name resolved off the event thread, within
// ConnectTimeoutMs) and, for RFC 2217, waits up to NegotiationTimeoutMs for the server to
// agree to the COM-PORT option, so that the line settings reach it before the first data
// byte; the loop runs meanwhile. A connection that cannot be made fails the open; one
// that breaks later makes the device gone (the port raises 1011).
//
// RFC 2217: the settings, DTR, RTS and break go to the server; its notifications become
// the modem lines and error counters the port reads, and a change is noticed as a local
// device notices it. Flow control is the server's: the port asks for it and relies on
// TCP's back-pressure and on FLOWCONTROL-SUSPEND; the CTS the server reports never holds
// output here. Data that arrives while the option is negotiated is kept for the first
// read. Plain TCP carries data only: no modem lines, no break, no line parameters, as
// with a pseudo-terminal.
//
// The output queue is what the codec holds encoded and the connection has not taken yet:
// like a USB adapter's, it reads 0 as soon as the bytes are on their way (the connection
// then holds them, and a slow server holds the port's own buffer back). A discard asks the
// server to purge what it has still to send on the line; bytes already on the way to it
// cannot be called back.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/EventLoop.h"
#include "platform/linux/NetStream.h"
#include "platform/linux/PortDevice.h"
#include "platform/linux/Rfc2217Codec.h"

namespace zelkora {

class NetworkPortDevice : public PortDevice {
 public:
  static constexpr int ConnectTimeoutMs = 5000;
  static constexpr int NegotiationTimeoutMs = 2000;
  // Encoded bytes held for the socket before the device takes no more data and reads no
  // more from the server (whose answers would queue behind them).
  static constexpr size_t OutboundLimit = 16 * 1024;
  // Data kept from the negotiation at open before the device stops reading.
  static constexpr size_t EarlyLimit = 64 * 1024;
  // A read that brought fewer bytes than this (and than the room it was offered) hard on
  // the heels of the one before (within RestMs) makes the device rest RestMs before it looks at the
  // connection again, so that a dense stream of small segments is taken in larger pieces (see
  // paceReads()).
  static constexpr size_t RestBelowBytes = 4096;
  static constexpr int RestMs = 2;

  NetworkPortDevice(EventLoop& loop, NetStream& stream);
  ~NetworkPortDevice() override;
  NetworkPortDevice(const NetworkPortDevice&) = delete;
  NetworkPortDevice& operator=(const NetworkPortDevice&) = delete;

  void setNotices(Notices notices) override { notices_ = std::move(notices); }
  bool open(const std::string& path) override;
  // What the connection has already taken still reaches the server after the close (the
  // kernel sends it before it ends the connection) without holding the event thread, so
  // there is nothing to wait for here.
  void close(int waitLimitMs) override;
  bool configure(const LineSettings& line, int handshaking) override;
  void setLine(int line, bool on) override;
  Probe modemLines(int& bits) const override;
  Probe counters(LineCounters& out) const override;
  int outputQueue() const override;
  void suspendOutput(bool on) override;
  // Flow control on input is the server's UART's: an XOFF it sent is its own to take back.
  void resumeInput() override {}
  // The connection keeps the order of data and commands: a break asked for after data
  // begins after it at the server, so there is nothing to wait for here.
  bool transmitterIdle() const override { return true; }
  bool setBreak(bool on) override;
  void discardOutput() override;
  Transfer read(ByteRing::Pieces room) override;
  Transfer write(ByteRing::Pieces bytes) override;
  void watchReadable(bool on) override;
  void watchWritable(bool on) override;

  // The codec of the connection (RFC 2217 only), for tests.
  const Rfc2217Codec* codec() const { return codec_.get(); }

 private:
  bool lineState() const;
  bool canTakeData() const;
  size_t takeEarly(ByteRing::Pieces room);
  size_t receive(size_t max, size_t* taken = nullptr);
  void negotiationReadable();
  void streamReadable();
  void streamWritable();
  void flushOutbound();
  void afterReceive();
  void updateWatches();
  void markGone();
  void notice(std::function<void()> Notices::*which);
  void paceReads(size_t bytes, size_t room);

  EventLoop& loop_;
  NetStream& stream_;
  Notices notices_;
  std::unique_ptr<Rfc2217Codec> codec_;
  std::vector<uint8_t> scratch_;
  std::vector<uint8_t> early_;
  size_t earlyHead_ = 0;
  std::unique_ptr<Timer> rest_;
  int64_t lastReadMs_ = INT64_MIN / 2;
  bool resting_ = false;

  bool open_ = false;
  bool opening_ = false;
  bool negotiating_ = false;
  bool gone_ = false;
  bool portReads_ = false;
  bool portWrites_ = false;
  bool suspended_ = false;
  uint64_t generation_ = 0;  // advanced by every open and close
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace zelkora
