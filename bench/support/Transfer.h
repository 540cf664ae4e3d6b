#pragma once
// Bulk transfers through a relay under test: a writer and a checking reader per direction,
// on threads of their own, every byte compared with what was sent.

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "Process.h"

namespace zelkora::bench {

inline std::vector<uint8_t> RandomBytes(size_t n, uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<uint8_t> v(n);
  for (uint8_t& b : v) b = static_cast<uint8_t>(random() >> 24);
  return v;
}

// One direction of a transfer: a writer and a checking reader on threads of their own.
struct Stream {
  int from;
  int to;
  std::vector<uint8_t> data;
  bool intact = false;
  std::thread writer, reader;

  void start(Clock::time_point until) {
    reader = std::thread([this, until] {
      std::vector<uint8_t> buf(65536);
      size_t got = 0;
      bool same = true;
      while (got < data.size() && WaitFd(to, POLLIN, until)) {
        const ssize_t r = ::read(to, buf.data(), buf.size());
        if (r < 0 && (errno == EAGAIN || errno == EINTR)) continue;
        if (r <= 0) break;
        const size_t n = static_cast<size_t>(r);
        if (got + n > data.size() || std::memcmp(buf.data(), data.data() + got, n) != 0) {
          same = false;
        }
        got += n;
      }
      intact = same && got == data.size();
    });
    writer = std::thread([this, until] {
      size_t done = 0;
      while (done < data.size() && WaitFd(from, POLLOUT, until)) {
        const ssize_t w =
            ::write(from, data.data() + done, std::min<size_t>(65536, data.size() - done));
        if (w > 0) done += static_cast<size_t>(w);
      }
    });
  }
  void join() {
    writer.join();
    reader.join();
  }
};

// Seconds to move `bytes` from port 1 to port 2, or each way at once.
inline double Transfer(Cable& one, Cable& two, size_t bytes, bool bothWays) {
  std::vector<std::unique_ptr<Stream>> streams;
  streams.push_back(
      std::make_unique<Stream>(Stream{one.fd(), two.fd(), RandomBytes(bytes, 7), false, {}, {}}));
  if (bothWays) {
    streams.push_back(
        std::make_unique<Stream>(Stream{two.fd(), one.fd(), RandomBytes(bytes, 8), false, {}, {}}));
  }
  const auto begin = Clock::now();
  for (auto& s : streams) s->start(begin + std::chrono::seconds(120));
  for (auto& s : streams) s->join();
  const double seconds = std::chrono::duration<double>(Clock::now() - begin).count();
  for (auto& s : streams) {
    if (!s->intact) Fail("bytes were lost, changed or reordered");
  }
  return seconds;
}

}  // namespace zelkora::bench
