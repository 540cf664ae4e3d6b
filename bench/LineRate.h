#pragma once
// A relay at a real line's pace: both ways at once at a set byte rate, in small bursts
// (as a UART hands a line's characters over), every byte checked. What it costs the relay
// (CPU milliseconds and wake-ups per second) and how long a burst takes from one far end
// to the other (median and 99th percentile). Header-only, for relay_bench.

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "BenchProcess.h"

namespace zelkora::bench {

struct LineRatePlan {
  int bytesPerSecond = 11520;  // 115200 bit/s
  int burst = 16;
  int seconds = 10;
};

struct LineRateFigures {
  double cpuMsPerSecond = 0;
  double wakeUpsPerSecond = 0;
  double medianUs = 0;
  double p99Us = 0;
};

// One direction: a writer that sends a burst on every tick of the pace and a reader that
// notes when each burst has fully arrived.
class PacedStream {
 public:
  PacedStream(int from, int to, const LineRatePlan& plan, uint32_t seed)
      : from_(from), to_(to), plan_(plan) {
    const size_t bursts = static_cast<size_t>(plan.bytesPerSecond) *
                          static_cast<size_t>(plan.seconds) / static_cast<size_t>(plan.burst);
    data_ = RandomBytes(bursts * static_cast<size_t>(plan.burst), seed);
    sent_.resize(bursts);
    arrived_.resize(bursts);
  }

  void start(Clock::time_point begin) {
    const auto until = begin + std::chrono::seconds(plan_.seconds + 30);
    reader_ = std::thread([this, until] { read(until); });
    writer_ = std::thread([this, begin, until] { write(begin, until); });
  }
  void join() {
    writer_.join();
    reader_.join();
  }
  bool intact() const { return intact_; }
  // Microseconds from each burst's write to its last byte's arrival.
  void latencies(std::vector<double>& out) const {
    for (size_t i = 0; i < sent_.size(); ++i) {
      out.push_back(std::chrono::duration<double, std::micro>(arrived_[i] - sent_[i]).count());
    }
  }

 private:
  void write(Clock::time_point begin, Clock::time_point until) {
    const auto period = std::chrono::nanoseconds(1000000000LL * plan_.burst / plan_.bytesPerSecond);
    const size_t burst = static_cast<size_t>(plan_.burst);
    for (size_t i = 0; i < sent_.size(); ++i) {
      std::this_thread::sleep_until(begin + period * static_cast<int64_t>(i));
      sent_[i] = Clock::now();
      size_t done = 0;
      while (done < burst && Wait(from_, POLLOUT, until)) {
        const ssize_t w = ::write(from_, data_.data() + i * burst + done, burst - done);
        if (w > 0) done += static_cast<size_t>(w);
      }
    }
  }
  void read(Clock::time_point until) {
    std::vector<uint8_t> buf(4096);
    const size_t burst = static_cast<size_t>(plan_.burst);
    size_t got = 0;
    bool same = true;
    while (got < data_.size() && Wait(to_, POLLIN, until)) {
      const ssize_t r = ::read(to_, buf.data(), buf.size());
      if (r < 0 && (errno == EAGAIN || errno == EINTR)) continue;
      if (r <= 0) break;
      const auto now = Clock::now();
      const size_t n = static_cast<size_t>(r);
      if (got + n > data_.size() || std::memcmp(buf.data(), data_.data() + got, n) != 0) {
        same = false;
      }
      for (size_t b = got / burst; b < (got + n) / burst && b < arrived_.size(); ++b) {
        arrived_[b] = now;
      }
      got += n;
    }
    intact_ = same && got == data_.size();
  }

  int from_;
  int to_;
  LineRatePlan plan_;
  std::vector<uint8_t> data_;
  std::vector<Clock::time_point> sent_;
  std::vector<Clock::time_point> arrived_;
  bool intact_ = false;
  std::thread writer_, reader_;
};

inline LineRateFigures MeasureLineRate(const Child& relay, FarEnd& one, FarEnd& two,
                                       const LineRatePlan& plan) {
  PacedStream down(one.fd(), two.fd(), plan, 11);
  PacedStream up(two.fd(), one.fd(), plan, 12);
  const double cpu = relay.cpuSeconds();
  const double wakeUps = relay.wakeUps();
  const auto begin = Clock::now() + std::chrono::milliseconds(20);
  down.start(begin);
  up.start(begin);
  down.join();
  up.join();
  const double seconds = std::chrono::duration<double>(Clock::now() - begin).count();
  if (!down.intact() || !up.intact()) Fail("bytes were lost, changed or reordered");
  LineRateFigures f;
  f.cpuMsPerSecond = (relay.cpuSeconds() - cpu) * 1000.0 / seconds;
  f.wakeUpsPerSecond = (relay.wakeUps() - wakeUps) / seconds;
  std::vector<double> us;
  down.latencies(us);
  up.latencies(us);
  std::sort(us.begin(), us.end());
  f.medianUs = Quantile(us, 0.5);
  f.p99Us = Quantile(us, 0.99);
  return f;
}

}  // namespace zelkora::bench
