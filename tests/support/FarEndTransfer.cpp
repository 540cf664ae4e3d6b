/*
 * Drives one direction of a transfer with two threads that share this object. send writes data_ in
 * chunks to `from` and publishes its progress in the atomic sent_. receive reads `to`, compares
 * each byte with data_ at its offset and folds it into an FNV-1a hash. start fixes the one
 * deadline both threads poll against, finish joins them and adds sent_ to the Result the receiver
 * filled, and the destructor calls finish so no thread is left running.
 */
#include "support/FarEndTransfer.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace zelkora::test {

namespace {

using Clock = std::chrono::steady_clock;
// Largest single write, and the size of the receive buffer, so no single read returns more than
// this.
constexpr size_t kChunk = 65536;
constexpr uint64_t kFnvBasis = 14695981039346656037ull;

uint64_t FnvStep(uint64_t h, uint8_t b) {
  return (h ^ b) * 1099511628211ull;
}

// Waits for `events` on `fd` in short slices until the deadline; false once it passed.
bool Ready(int fd, short events, Clock::time_point deadline) {
  while (Clock::now() < deadline) {
    pollfd p{fd, events, 0};
    const int r = ::poll(&p, 1, 50);
    if (r > 0) return true;
    if (r < 0 && errno != EINTR) return false;
  }
  return false;
}

}  // namespace

// Hashes only the first min(n, bytes.size()) bytes, so an n past the end is clamped and an n of 0
// returns the basis unchanged.
uint64_t Checksum(const std::vector<uint8_t>& bytes, size_t n) {
  uint64_t h = kFnvBasis;
  for (size_t i = 0; i < std::min(n, bytes.size()); ++i) h = FnvStep(h, bytes[i]);
  return h;
}

FarEndTransfer::FarEndTransfer(int from, int to, std::vector<uint8_t> data, ReaderStall stall)
    : from_(from), to_(to), data_(std::move(data)), stall_(stall) {}

FarEndTransfer::~FarEndTransfer() {
  finish();
}

void FarEndTransfer::start(std::chrono::milliseconds timeout) {
  started_ = Clock::now();
  deadline_ = started_ + timeout;
  receiver_ = std::thread([this] { receive(); });
  sender_ = std::thread([this] { send(); });
}

// Joins both threads before reading result_, which only the receiver writes; a second call, as
// from the destructor, finds neither joinable and returns the same result.
FarEndTransfer::Result FarEndTransfer::finish() {
  if (sender_.joinable()) sender_.join();
  if (receiver_.joinable()) receiver_.join();
  result_.sent = sent_;
  return result_;
}

void FarEndTransfer::send() {
  size_t done = 0;
  // A full line shows as EAGAIN and is retried after the next POLLOUT; any other write error, or
  // the deadline, ends the sender with sent_ short of the data size.
  while (done < data_.size() && Ready(from_, POLLOUT, deadline_)) {
    const size_t n = std::min(kChunk, data_.size() - done);
    const ssize_t w = ::write(from_, data_.data() + done, n);
    if (w > 0) {
      done += static_cast<size_t>(w);
      sent_ = done;
    } else if (w < 0 && errno != EAGAIN && errno != EINTR) {
      break;
    }
  }
}

void FarEndTransfer::receive() {
  std::vector<uint8_t> buffer(kChunk);
  uint64_t h = kFnvBasis;
  size_t got = 0;
  // A zero pause counts as already stalled, so no stall happens and reads are never clipped.
  bool stalled = stall_.pause.count() == 0;
  while (got < data_.size()) {
    // With after 1000 and pause 200 ms, reads are clipped to end exactly at byte 1000. The thread
    // then sleeps 100 ms, samples sent_, sleeps the other 100 ms and samples again, so the two
    // samples show whether the sender kept writing while nothing was read.
    if (!stalled && got >= stall_.after) {
      stalled = true;
      std::this_thread::sleep_for(stall_.pause / 2);
      result_.sentMidStall = sent_;
      std::this_thread::sleep_for(stall_.pause - stall_.pause / 2);
      result_.sentEndStall = sent_;
    }
    if (!Ready(to_, POLLIN, deadline_)) break;
    size_t want = buffer.size();
    if (!stalled) want = std::min(want, stall_.after - got);
    const ssize_t r = ::read(to_, buffer.data(), std::max<size_t>(want, 1));
    if (r < 0 && (errno == EAGAIN || errno == EINTR)) continue;
    if (r <= 0) break;  // the program closed the device
    for (ssize_t i = 0; i < r; ++i, ++got) {
      const uint8_t b = buffer[static_cast<size_t>(i)];
      // One read can return more than the data holds; every byte past the end counts as a
      // mismatch, so the first extra one is reported at offset data_.size().
      if (!result_.firstMismatch && (got >= data_.size() || data_[got] != b)) {
        result_.firstMismatch = got;
      }
      h = FnvStep(h, b);
    }
  }
  result_.received = got;
  result_.receivedChecksum = h;
  // Measured when the loop ends, whether by the last byte, the deadline or a closed device.
  result_.seconds = std::chrono::duration<double>(Clock::now() - started_).count();
}

void FarEndTransfer::expectIntact(const Result& r) const {
  EXPECT_EQ(r.sent, data_.size());
  EXPECT_EQ(r.received, data_.size());
  EXPECT_FALSE(r.firstMismatch.has_value()) << "first wrong byte at " << *r.firstMismatch;
  EXPECT_EQ(r.receivedChecksum, dataChecksum());
}

std::pair<FarEndTransfer::Result, FarEndTransfer::Result> ExpectBothIntactAtOnce(
    FarEndTransfer& first, FarEndTransfer& second, std::chrono::milliseconds timeout) {
  // Both start before either is joined, so the two transfers run at the same time.
  first.start(timeout);
  second.start(timeout);
  std::pair<FarEndTransfer::Result, FarEndTransfer::Result> results{first.finish(),
                                                                    second.finish()};
  first.expectIntact(results.first);
  second.expectIntact(results.second);
  return results;
}

}  // namespace zelkora::test
