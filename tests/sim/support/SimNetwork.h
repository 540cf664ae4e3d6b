#pragma once
// The network of the simulated world: device servers listening at host:port, connections
// made after one latency (or refused, or never answered by an unreachable host), each a
// SimNetLink that tests can stall or drop. SimNetStream is the network port's connection
// on it, with the promises of NetStream.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/linux/NetStream.h"
#include "sim/support/SimNetLink.h"

namespace zelkora::sim {

class SimLoop;

class SimNetwork {
 public:
  using Accept = std::function<void(SimNetLink::End& server)>;

  explicit SimNetwork(SimLoop& loop) : loop_(loop) {}
  SimNetwork(const SimNetwork&) = delete;
  SimNetwork& operator=(const SimNetwork&) = delete;

  void listen(const std::string& host, uint16_t port, Accept accept);
  void stopListening(const std::string& host, uint16_t port);
  // Connections to this host are never answered.
  void setUnreachable(const std::string& host, bool unreachable = true);
  void setLatencyMs(int64_t ms) { latencyMs_ = ms; }

  // Client side: after one latency, `done` with the client's end, or with nullptr when
  // refused; never when the host is unreachable.
  void connect(const std::string& host, uint16_t port, std::function<void(SimNetLink::End*)> done);
  // The newest connection (nullptr before the first).
  SimNetLink* lastLink() { return links_.empty() ? nullptr : links_.back().get(); }
  size_t connections() const { return links_.size(); }

 private:
  SimLoop& loop_;
  int64_t latencyMs_ = 1;
  std::map<std::pair<std::string, uint16_t>, Accept> listeners_;
  std::set<std::string> unreachable_;
  std::vector<std::unique_ptr<SimNetLink>> links_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

class SimNetStream : public NetStream {
 public:
  SimNetStream(SimLoop& loop, SimNetwork& network);
  ~SimNetStream() override;
  SimNetStream(const SimNetStream&) = delete;
  SimNetStream& operator=(const SimNetStream&) = delete;

  void setNotices(Notices notices) override { notices_ = std::move(notices); }
  void connect(const std::string& host, uint16_t port, int timeoutMs,
               std::function<void(bool connected)> done) override;
  void close() override;
  Transfer read(ByteRing::Pieces room) override;
  Transfer write(ByteRing::Pieces bytes) override;
  void watchReadable(bool on) override;
  void watchWritable(bool on) override;

  SimNetLink::End* end() { return end_; }

 private:
  bool readReady() const;
  bool writeReady() const;
  // Level notices: one is scheduled while its watch is on and its condition holds.
  void schedule();

  SimLoop& loop_;
  SimNetwork& network_;
  Notices notices_;
  SimNetLink::End* end_ = nullptr;
  uint64_t attempt_ = 0;
  uint64_t timeout_ = 0;
  bool reading_ = false;
  bool writing_ = false;
  bool readScheduled_ = false;
  bool writeScheduled_ = false;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace zelkora::sim
