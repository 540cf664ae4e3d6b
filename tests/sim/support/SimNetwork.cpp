/*
 * Connects simulated clients to listeners and adapts a link end to NetStream. SimNetwork::connect
 * answers after one latency: an unreachable host gets no answer, a missing listener a null end,
 * otherwise a new SimNetLink. SimNetStream races that answer against its own timeout with an
 * attempt counter: whichever comes first bumps the counter so the other is ignored, and close()
 * bumps it too. Once connected, every link callback funnels into schedule(), which turns readiness
 * into at most one queued notice per watch.
 */
#include "sim/support/SimNetwork.h"

#include <algorithm>
#include <cstring>

#include "sim/support/SimLoop.h"

namespace zelkora::sim {

void SimNetwork::listen(const std::string& host, uint16_t port, Accept accept) {
  // A second listen on the same host and port replaces the first.
  listeners_[{host, port}] = std::move(accept);
}

void SimNetwork::stopListening(const std::string& host, uint16_t port) {
  listeners_.erase({host, port});
}

void SimNetwork::setUnreachable(const std::string& host, bool unreachable) {
  if (unreachable) {
    unreachable_.insert(host);
  } else {
    unreachable_.erase(host);
  }
}

void SimNetwork::connect(const std::string& host, uint16_t port,
                         std::function<void(SimNetLink::End*)> done) {
  const std::weak_ptr<int> alive = alive_;
  loop_.callAfterMs(latencyMs_, [this, alive, host, port, done = std::move(done)] {
    // Reachability is checked when the attempt lands, so setUnreachable in between still swallows
    // it and done is never called.
    if (alive.expired() || unreachable_.count(host) != 0) return;
    const auto listener = listeners_.find({host, port});
    if (listener == listeners_.end()) {
      done(nullptr);
      return;
    }
    // Links stay owned by the network, so ends handed out remain valid and lastLink() finds them.
    links_.push_back(std::make_unique<SimNetLink>(loop_));
    SimNetLink& link = *links_.back();
    link.setLatencyMs(latencyMs_);
    // The server end gets its callbacks before the client can write.
    listener->second(link.server());
    done(&link.client());
  });
}

SimNetStream::SimNetStream(SimLoop& loop, SimNetwork& network) : loop_(loop), network_(network) {}

SimNetStream::~SimNetStream() {
  close();
}

void SimNetStream::connect(const std::string& host, uint16_t port, int timeoutMs,
                           std::function<void(bool connected)> done) {
  // Drops any earlier connection and invalidates its pending callbacks.
  close();
  const uint64_t attempt = ++attempt_;
  const std::weak_ptr<int> alive = alive_;
  // timeout_ holds this attempt's timer handle so a connect answer can cancel it.
  timeout_ = loop_.callAfterMs(timeoutMs, [this, alive, attempt, done] {
    if (alive.expired() || attempt != attempt_) return;
    ++attempt_;
    done(false);
  });
  network_.connect(host, port, [this, alive, attempt, done](SimNetLink::End* end) {
    if (alive.expired() || attempt != attempt_) return;
    loop_.cancel(timeout_);
    ++attempt_;
    if (end == nullptr) {
      done(false);
      return;
    }
    end_ = end;
    end_->onReadable = [this] { schedule(); };
    end_->onWritable = [this] { schedule(); };
    end_->onClosed = [this] { schedule(); };
    // The stream starts out watching for reading only.
    reading_ = true;
    writing_ = false;
    done(true);
    // Runs after done, so bytes already arrived produce a notice once the caller has seen the
    // connection.
    schedule();
  });
}

void SimNetStream::close() {
  ++attempt_;
  loop_.cancel(timeout_);
  reading_ = writing_ = false;
  if (end_ == nullptr) return;
  end_->onReadable = nullptr;
  end_->onWritable = nullptr;
  end_->onClosed = nullptr;
  end_->close();
  end_ = nullptr;
}

NetStream::Transfer SimNetStream::read(ByteRing::Pieces room) {
  if (end_ == nullptr) return {Transfer::Status::Gone, 0};
  if (end_->available() == 0) {
    // With nothing to read, a closed end reports Gone and an open one the default Transfer.
    return end_->closed() ? Transfer{Transfer::Status::Gone, 0} : Transfer{};
  }
  // Reads no more than room can hold.
  const std::vector<uint8_t> bytes = end_->read(room.size());
  return {Transfer::Status::Moved, room.copyIn(bytes)};
}

NetStream::Transfer SimNetStream::write(ByteRing::Pieces bytes) {
  if (end_ == nullptr || end_->closed()) return {Transfer::Status::Gone, 0};
  size_t n = end_->write(bytes.first.data(), bytes.first.size());
  // The second piece goes only if the first went whole, keeping byte order: with 4 KiB room and
  // pieces of 3 KiB and 2 KiB, n is 4 KiB.
  if (n == bytes.first.size()) n += end_->write(bytes.second.data(), bytes.second.size());
  if (n == 0) return {};
  return {Transfer::Status::Moved, n};
}

void SimNetStream::watchReadable(bool on) {
  reading_ = on && end_ != nullptr;
  schedule();
}

void SimNetStream::watchWritable(bool on) {
  writing_ = on && end_ != nullptr;
  schedule();
}

bool SimNetStream::readReady() const {
  return end_ != nullptr && (end_->available() > 0 || end_->closed());
}

bool SimNetStream::writeReady() const {
  // A closed end counts as ready, so a waiting writer learns of it through write()'s Gone.
  return end_ != nullptr && (end_->room() > 0 || end_->closed());
}

void SimNetStream::schedule() {
  const std::weak_ptr<int> alive = alive_;
  // One notice is queued at a time; it rechecks the watch and readiness when it runs, then
  // schedules again, so notices repeat while data stays unread.
  if (reading_ && !readScheduled_ && readReady()) {
    readScheduled_ = true;
    loop_.callAtUs(loop_.nowUs(), [this, alive] {
      if (alive.expired()) return;
      readScheduled_ = false;
      if (reading_ && readReady() && notices_.readable) notices_.readable();
      // The notice may destroy the stream, hence the second check.
      if (!alive.expired()) schedule();
    });
  }
  if (writing_ && !writeScheduled_ && writeReady()) {
    writeScheduled_ = true;
    loop_.callAtUs(loop_.nowUs(), [this, alive] {
      if (alive.expired()) return;
      writeScheduled_ = false;
      if (writing_ && writeReady() && notices_.writable) notices_.writable();
      if (!alive.expired()) schedule();
    });
  }
}

}  // namespace zelkora::sim
