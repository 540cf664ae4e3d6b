#pragma once
// A TCP connection as a network serial port uses it: made without holding up the event
// thread, read and written without blocking, watched through level notices in the manner
// of a device. The program's is a socket (SocketStream); the simulated world has its own.
//
// Promises: answers and notices come on the event thread, never from inside a call of
// the stream. Readable and writable are level notices: while enabled they come again as
// long as the condition holds. Readable also comes when the peer has closed or the
// connection broke, so that the read that says so is made; from then on it says Gone.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/linux/ByteRing.h"

namespace zelkora {

class NetStream {
 public:
  struct Transfer {
    enum class Status { Moved, Again, Gone };
    Status status = Status::Again;
    size_t bytes = 0;  // moved, when Moved
  };

  struct Notices {
    std::function<void()> readable;
    std::function<void()> writable;
  };

  virtual ~NetStream() = default;

  // Set once, before the first connect.
  virtual void setNotices(Notices notices) = 0;
  // Connects to `host`:`port` within `timeoutMs`, ending any connection before;
  // `done(true)` once connected (readable notices enabled, writable ones not),
  // `done(false)` when it could not be made.
  virtual void connect(const std::string& host, uint16_t port, int timeoutMs,
                       std::function<void(bool connected)> done) = 0;
  // Ends the connection, or the attempt under way; no answer or notice comes after it.
  virtual void close() = 0;

  virtual Transfer read(ByteRing::Pieces room) = 0;
  virtual Transfer write(ByteRing::Pieces bytes) = 0;

  virtual void watchReadable(bool on) = 0;
  virtual void watchWritable(bool on) = 0;
};

}  // namespace zelkora
