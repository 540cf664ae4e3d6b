// Connections on the loopback address only, each wait bounded.
#include "platform/linux/TcpConnector.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <optional>
#include <vector>

#include "support/LoopbackListener.h"
#include "support/PollLoop.h"

namespace zelkora::test {
namespace {

constexpr int kWaitMs = 3000;

class TcpConnectorTest : public ::testing::Test {
 protected:
  ~TcpConnectorTest() override {
    if (result && result->fd >= 0) ::close(result->fd);
  }
  void start(const std::string& host, uint16_t port, int timeoutMs = kWaitMs) {
    connector.connect(host, port, timeoutMs, [this](TcpConnector::Result r) {
      ++answers;
      result = std::move(r);
    });
  }
  bool answered() {
    return loop.runUntil([this] { return answers > 0; }, kWaitMs + 1000);
  }

  PollLoop loop;
  TcpConnector connector{loop};
  std::optional<TcpConnector::Result> result;
  int answers = 0;
};

TEST_F(TcpConnectorTest, ConnectsToALiteralAddressAndToAName) {
  for (const char* host : {"127.0.0.1", "localhost"}) {
    LoopbackListener listener;
    answers = 0;
    start(host, listener.port());
    EXPECT_EQ(answers, 0) << "the answer comes through the loop, not from inside connect()";
    ASSERT_TRUE(answered()) << host;
    ASSERT_GE(result->fd, 0) << host << ": " << result->error;
    const int peer = listener.accept();
    ASSERT_GE(peer, 0);
    const char hello[] = "hi";
    ASSERT_EQ(::write(result->fd, hello, 2), 2);
    char got[2] = {};
    EXPECT_EQ(::read(peer, got, 2), 2);
    ::close(peer);
    ::close(result->fd);
    result.reset();
    loop.runFor(20);
    EXPECT_EQ(answers, 1) << host;
  }
}

TEST_F(TcpConnectorTest, ARefusedConnectionFailsAtOnce) {
  uint16_t port = 0;
  {
    LoopbackListener gone;
    port = gone.port();
  }
  const int64_t started = loop.nowMs();
  start("127.0.0.1", port);
  ASSERT_TRUE(answered());
  EXPECT_LT(result->fd, 0);
  EXPECT_FALSE(result->error.empty());
  EXPECT_LT(loop.nowMs() - started, 1000);
}

TEST_F(TcpConnectorTest, AServerThatNeverAcceptsEndsAtTheTimeLimit) {
  // A backlog of 0 takes one connection; the kernel leaves the next ones unanswered.
  LoopbackListener full(0);
  std::vector<int> fillers;
  for (int i = 0; i < 2; ++i) {
    fillers.push_back(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(full.port());
    ::connect(fillers.back(), reinterpret_cast<sockaddr*>(&address), sizeof address);
  }
  loop.runFor(50);
  const int64_t started = loop.nowMs();
  start("127.0.0.1", full.port(), 300);
  ASSERT_TRUE(answered());
  EXPECT_LT(result->fd, 0);
  EXPECT_GE(loop.nowMs() - started, 300);
  EXPECT_LT(loop.nowMs() - started, 2000);
  for (int fd : fillers) ::close(fd);
}

TEST_F(TcpConnectorTest, ACancelledAttemptNeverAnswers) {
  LoopbackListener listener;
  for (const char* host : {"127.0.0.1", "localhost"}) {
    start(host, listener.port());
    EXPECT_TRUE(connector.busy());
    connector.cancel();
    EXPECT_FALSE(connector.busy());
  }
  loop.runFor(200);
  EXPECT_EQ(answers, 0);
  // A connector that goes while its resolver still works leaves nothing behind.
  {
    TcpConnector shortLived(loop);
    shortLived.connect("localhost", listener.port(), kWaitMs, [](TcpConnector::Result r) {
      ADD_FAILURE() << "answered after it went";
      if (r.fd >= 0) ::close(r.fd);
    });
  }
  loop.runFor(200);
}

TEST_F(TcpConnectorTest, ANameWithoutAddressFails) {
  start("no-such-device-server.invalid", 4001, 2000);
  ASSERT_TRUE(answered());
  EXPECT_LT(result->fd, 0);
  EXPECT_FALSE(result->error.empty());
}

}  // namespace
}  // namespace zelkora::test
