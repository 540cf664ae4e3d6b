#pragma once
// A TCP connection of the simulated world between a client and a device server, in
// virtual time. Each direction carries bytes in order after a latency; a sender's buffer
// and a receiver's window are bounded, so a reader that stops holds the writer back, as
// TCP does. The connection can stall (nothing moves either way until it resumes, nothing
// is lost) and can be dropped (both ends see it closed; bytes in flight are lost).

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace zelkora::sim {

class SimLoop;

class SimNetLink {
 public:
  static constexpr size_t SendBuffer = 64 * 1024;
  static constexpr size_t ReceiveWindow = 64 * 1024;

  class End {
   public:
    // Takes as many bytes as the send buffer has room for; 0 once closed.
    size_t write(const uint8_t* bytes, size_t count);
    size_t write(const std::vector<uint8_t>& bytes) { return write(bytes.data(), bytes.size()); }
    // Bytes arrived and not read yet.
    size_t available() const { return arrived_.size(); }
    std::vector<uint8_t> read(size_t max = SIZE_MAX);
    // Bytes written and not yet taken by the other end's reader.
    size_t unsent() const;
    size_t room() const;
    // Ends the connection from this side: the other end reads what arrived, then sees it
    // closed.
    void close();
    // The other end closed (after everything it sent was read) or the link was dropped.
    bool closed() const {
      return closed_ || (peerClosed_ && arrived_.empty() && peerInFlightEmpty());
    }

    // Called from the loop, never from inside write() or read().
    std::function<void()> onReadable;
    std::function<void()> onWritable;
    std::function<void()> onClosed;

   private:
    friend class SimNetLink;
    End(SimNetLink& link, int index) : link_(link), index_(index) {}
    bool peerInFlightEmpty() const;

    SimNetLink& link_;
    int index_;
    std::deque<uint8_t> arrived_;
    bool closed_ = false;      // dropped, or closed by this end
    bool peerClosed_ = false;  // the other end closed
    bool closedReported_ = false;
  };

  explicit SimNetLink(SimLoop& loop);
  SimNetLink(const SimNetLink&) = delete;
  SimNetLink& operator=(const SimNetLink&) = delete;

  End& client() { return client_; }
  End& server() { return server_; }

  void setLatencyMs(int64_t ms) { latencyUs_ = ms * 1000; }
  void stall(bool on);
  bool stalled() const { return stalled_; }
  // The connection breaks: both ends closed at once, what was in flight lost.
  void drop();

 private:
  struct Chunk {
    int64_t dueUs;
    std::vector<uint8_t> bytes;
  };
  struct Direction {
    std::deque<Chunk> inFlight;
    size_t inFlightBytes = 0;
    bool deliveryScheduled = false;
  };

  End& end(int index) { return index == 0 ? client_ : server_; }
  // Direction 0 carries the client's bytes to the server.
  Direction& from(int index) { return directions_[index]; }
  void scheduleDelivery(int fromIndex, int64_t atUs);
  void deliver(int fromIndex);
  void notify(End& e, std::function<void()> End::*callback);
  void reportClosed(End& e);

  SimLoop& loop_;
  int64_t latencyUs_ = 1000;
  bool stalled_ = false;
  Direction directions_[2];
  End client_{*this, 0};
  End server_{*this, 1};
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace zelkora::sim
