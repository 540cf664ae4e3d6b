#pragma once
// The network port's connection on a Linux TCP socket: made by a TcpConnector, without
// Nagle's delay (a relayed block goes at once), with keep-alive probes so that a server
// that vanished while the line is quiet is found out, and written without SIGPIPE.
// No TCP_USER_TIMEOUT: it also ends a connection whose server is alive but keeps its
// window shut (its serial line held by flow control) for longer than the timeout, which a
// local port would simply wait out. A server that vanishes while bytes are unacknowledged
// is found by TCP's own retransmission limit.

#include <memory>

#include "platform/EventLoop.h"
#include "platform/linux/NetStream.h"
#include "platform/linux/TcpConnector.h"

namespace zelkora {

class SocketStream : public NetStream {
 public:
  // Keep-alive: the first probe after this much quiet, then every interval, given up after
  // that many unanswered probes.
  static constexpr int KeepIdleS = 10;
  static constexpr int KeepIntervalS = 5;
  static constexpr int KeepCount = 3;
  // What the socket may hold for sending: a serial line behind the server drains a few
  // kilobytes a second, and a port's sender is held back about as soon as behind a local
  // UART, not after megabytes; still far more than any serial line needs in flight.
  static constexpr int SendBuffer = 32 * 1024;

  explicit SocketStream(EventLoop& loop) : loop_(loop), connector_(loop) {}
  ~SocketStream() override { close(); }
  SocketStream(const SocketStream&) = delete;
  SocketStream& operator=(const SocketStream&) = delete;

  void setNotices(Notices notices) override { notices_ = std::move(notices); }
  void connect(const std::string& host, uint16_t port, int timeoutMs,
               std::function<void(bool connected)> done) override;
  void close() override;
  Transfer read(ByteRing::Pieces room) override;
  Transfer write(ByteRing::Pieces bytes) override;
  void watchReadable(bool on) override;
  void watchWritable(bool on) override;

  int fd() const { return fd_; }

 private:
  void connected(int fd);

  EventLoop& loop_;
  TcpConnector connector_;
  Notices notices_;
  int fd_ = -1;
  EventLoop::WatchId readWatch_ = -1;
  EventLoop::WatchId writeWatch_ = -1;
  bool reading_ = false;
  bool writing_ = false;
};

}  // namespace zelkora
