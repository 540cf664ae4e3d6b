#pragma once
// A relay at a serial line's pace: both far ends send small bursts at a set byte rate
// (115200 bit/s is 11520 bytes a second each way), every byte is checked where it
// arrives, and the relay's CPU time and wake-ups are taken per second of the run, with
// the time each burst took to arrive.

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <vector>

namespace zelkora::bench {

struct LineRateFigures {
  double cpuMsPerSecond = 0;
  double wakeUpsPerSecond = 0;
  double medianUs = 0;  // from a burst's write to the arrival of its last byte
  double p99Us = 0;
  size_t bursts = 0;  // bursts that arrived, both ways together
  bool intact = true;
};

// `one`, `two`: the far ends (non-blocking); `cpuSeconds` and `wakeUps` read the relay's.
// The two far ends send their bursts at the same instants, or, `staggered`, half a burst's
// time apart (so that a relay that keeps up wakes once for every burst).
inline LineRateFigures MeasureLineRate(int one, int two, double seconds,
                                       const std::function<double()>& cpuSeconds,
                                       const std::function<double()>& wakeUps,
                                       int bytesPerSecond = 11520, int burst = 16,
                                       bool staggered = false) {
  using Clock = std::chrono::steady_clock;
  const int fds[2] = {one, two};
  const auto interval = std::chrono::nanoseconds(1000000000LL * burst / bytesPerSecond);
  struct Direction {
    uint64_t written = 0;
    uint64_t read = 0;
    std::deque<std::pair<uint64_t, Clock::time_point>> bursts;  // end offset, sent at
  } dir[2];
  auto byteAt = [](int d, uint64_t i) { return static_cast<uint8_t>((i * 131 + d * 7) >> 1); };
  std::vector<double> latencies;
  LineRateFigures f;
  const double cpu0 = cpuSeconds(), wake0 = wakeUps();
  const auto begin = Clock::now();
  const auto end =
      begin + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  Clock::time_point next[2] = {begin, begin + (staggered ? interval / 2 : Clock::duration{})};
  uint8_t buf[4096];
  while (Clock::now() < end + std::chrono::seconds(2)) {
    const auto now = Clock::now();
    for (int d = 0; d < 2; ++d) {
      if (now >= next[d] && now < end) {
        uint8_t out[256];
        for (int i = 0; i < burst; ++i)
          out[i] = byteAt(d, dir[d].written + static_cast<uint64_t>(i));
        const ssize_t w = ::write(fds[d], out, static_cast<size_t>(burst));
        if (w > 0) {
          dir[d].written += static_cast<uint64_t>(w);
          dir[d].bursts.emplace_back(dir[d].written, now);
        }
        next[d] += interval;
      }
    }
    if (now >= end && dir[0].read == dir[0].written && dir[1].read == dir[1].written) break;
    const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::min(next[0], next[1]) - Clock::now());
    pollfd p[2] = {{two, POLLIN, 0}, {one, POLLIN, 0}};  // what one sends arrives at two
    ::poll(p, 2, static_cast<int>(std::clamp<int64_t>(wait.count(), 0, 10)));
    for (int d = 0; d < 2; ++d) {
      if (!(p[d].revents & POLLIN)) continue;
      const ssize_t r = ::read(p[d].fd, buf, sizeof buf);
      if (r <= 0) continue;
      const auto arrived = Clock::now();
      for (ssize_t i = 0; i < r; ++i) {
        if (buf[i] != byteAt(d, dir[d].read + static_cast<uint64_t>(i))) f.intact = false;
      }
      dir[d].read += static_cast<uint64_t>(r);
      while (!dir[d].bursts.empty() && dir[d].bursts.front().first <= dir[d].read) {
        latencies.push_back(
            std::chrono::duration<double, std::micro>(arrived - dir[d].bursts.front().second)
                .count());
        dir[d].bursts.pop_front();
      }
    }
  }
  const double elapsed = std::chrono::duration<double>(Clock::now() - begin).count();
  f.cpuMsPerSecond = (cpuSeconds() - cpu0) * 1000.0 / elapsed;
  f.wakeUpsPerSecond = (wakeUps() - wake0) / elapsed;
  for (int d = 0; d < 2; ++d) {
    if (dir[d].read != dir[d].written) f.intact = false;
  }
  std::sort(latencies.begin(), latencies.end());
  f.bursts = latencies.size();
  if (!latencies.empty()) {
    f.medianUs = latencies[latencies.size() / 2];
    f.p99Us = latencies[std::min(latencies.size() - 1, latencies.size() * 99 / 100)];
  }
  return f;
}

}  // namespace zelkora::bench
