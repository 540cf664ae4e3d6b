// The deadline against the real kernel: a read that would wait for ever, and a close that
// would wait half a minute (a TCP socket lingering on data its peer never takes, the same
// kind of interruptible wait as a terminal's closing_wait), both end soon after it.
// Real time is all there is here; the margins allow for a busy machine.
#include "platform/linux/CallDeadline.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <stdexcept>
#include <vector>

namespace zelkora::test {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kDeadlineMs = 50;
// Far below the waits cut short (for ever, 30 s), far above the deadline.
constexpr int64_t kPromptMs = 5000;

int64_t msSince(Clock::time_point begin) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - begin).count();
}

struct Pipe {
  Pipe() {
    if (::pipe(fd) != 0) throw std::runtime_error("pipe");
  }
  ~Pipe() {
    for (int f : fd) {
      if (f >= 0) ::close(f);
    }
  }
  int fd[2] = {-1, -1};
};

TEST(CallDeadline, AWaitThatWouldLastForEverEndsAtTheDeadline) {
  Pipe p;
  const auto begin = Clock::now();
  ssize_t n = 0;
  int err = 0;
  {
    const CallDeadline deadline(kDeadlineMs);
    ASSERT_TRUE(deadline.armed());
    char c = 0;
    n = ::read(p.fd[0], &c, 1);
    err = errno;
  }
  const int64_t ms = msSince(begin);
  EXPECT_EQ(n, -1);
  EXPECT_EQ(err, EINTR);
  EXPECT_GE(ms, kDeadlineMs - 5);
  EXPECT_LT(ms, kPromptMs);
}

TEST(CallDeadline, CallsBeforeItAndAfterItHasGoneAreUntouched) {
  Pipe p;
  {
    const CallDeadline deadline(kDeadlineMs);
    ASSERT_EQ(::write(p.fd[1], "x", 1), 1);
    char c = 0;
    EXPECT_EQ(::read(p.fd[0], &c, 1), 1);
  }
  // Gone before its time: nothing is sent later to cut a wait short.
  pollfd wait{p.fd[0], POLLIN, 0};
  EXPECT_EQ(::poll(&wait, 1, 3 * kDeadlineMs), 0);
}

// A connected pair on the loopback whose receiving side never reads, with small buffers
// filled up: the sender's close lingers until its data is taken (SO_LINGER, 30 s).
class LingeringSocket {
 public:
  LingeringSocket() {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    auto* a = reinterpret_cast<sockaddr*>(&address);
    if (listener_ < 0 || ::bind(listener_, a, length) != 0 || ::listen(listener_, 1) != 0 ||
        ::getsockname(listener_, a, &length) != 0) {
      throw std::runtime_error("no loopback listener");
    }
    sender_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int small = 4096;
    ::setsockopt(sender_, SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
    if (sender_ < 0 || ::connect(sender_, a, length) != 0) throw std::runtime_error("connect");
    receiver_ = ::accept(listener_, nullptr, nullptr);
    ::setsockopt(receiver_, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    ::fcntl(sender_, F_SETFL, O_NONBLOCK);
    const std::vector<char> block(4096, 'x');
    while (::write(sender_, block.data(), block.size()) > 0) {
    }
    ::fcntl(sender_, F_SETFL, 0);
    const linger lingerOn{1, 30};
    ::setsockopt(sender_, SOL_SOCKET, SO_LINGER, &lingerOn, sizeof lingerOn);
  }
  ~LingeringSocket() {
    for (int fd : {sender_, receiver_, listener_}) {
      if (fd >= 0) ::close(fd);
    }
  }
  // Closes the sender; the descriptor is gone whatever the call answers.
  void closeSender() {
    ::close(sender_);
    sender_ = -1;
  }
  int sender() const { return sender_; }

 private:
  int listener_ = -1;
  int sender_ = -1;
  int receiver_ = -1;
};

TEST(CallDeadline, ACloseThatWouldLingerHalfAMinuteEndsAtTheDeadline) {
  LingeringSocket s;
  const int fd = s.sender();
  const auto begin = Clock::now();
  {
    const CallDeadline deadline(kDeadlineMs);
    s.closeSender();
  }
  const int64_t ms = msSince(begin);
  EXPECT_GE(ms, kDeadlineMs - 5);
  EXPECT_LT(ms, kPromptMs);
  EXPECT_EQ(::fcntl(fd, F_GETFD), -1);
}

}  // namespace
}  // namespace zelkora::test
