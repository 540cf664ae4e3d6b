#pragma once
// Makes a TCP connection without holding up the event thread: a host name is resolved on
// a worker thread (a literal address at once), each address it has is tried in turn with
// a non-blocking connect watched through the loop, and the whole attempt ends at a time
// limit. The answer comes on the event thread, never from inside connect().

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/EventLoop.h"

namespace zelkora {

class TcpConnector {
 public:
  struct Result {
    int fd = -1;        // a connected, non-blocking socket the caller now owns; -1 on failure
    std::string error;  // why not, for a person to read
  };
  using Done = std::function<void(Result)>;

  explicit TcpConnector(EventLoop& loop);
  ~TcpConnector();
  TcpConnector(const TcpConnector&) = delete;
  TcpConnector& operator=(const TcpConnector&) = delete;

  // Starts an attempt (cancelling one under way); `done` is called once, unless cancelled.
  void connect(const std::string& host, uint16_t port, int timeoutMs, Done done);
  // Ends the attempt under way without an answer. A resolution still running on its
  // worker thread finishes there and is thrown away.
  void cancel();
  bool busy() const { return static_cast<bool>(done_); }

 private:
  struct Resolution;

  void resolved();
  void tryNext();
  void onWritable();
  void finish(Result result);
  void closeAttempt();

  EventLoop& loop_;
  std::unique_ptr<Timer> timeout_;
  Done done_;
  std::shared_ptr<Resolution> resolution_;
  EventLoop::WatchId resolvedWatch_ = -1;
  size_t nextAddress_ = 0;
  int fd_ = -1;
  EventLoop::WatchId connectWatch_ = -1;
  std::string lastError_;
  uint64_t attempt_ = 0;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace zelkora
