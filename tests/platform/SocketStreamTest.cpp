// The network port's connection on a real socket, loopback only, each wait bounded.
#include "platform/linux/SocketStream.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <optional>
#include <vector>

#include "support/BytePattern.h"
#include "support/LoopbackListener.h"
#include "support/PollLoop.h"

namespace zelkora::test {
namespace {

constexpr int kWaitMs = 3000;

ByteRing::Pieces piecesOf(std::vector<uint8_t>& bytes) {
  return {std::span<uint8_t>(bytes), {}};
}

class SocketStreamTest : public ::testing::Test {
 protected:
  SocketStreamTest() {
    stream.setNotices({[this] { ++readable; }, [this] { ++writable; }});
    stream.connect("127.0.0.1", listener.port(), kWaitMs, [this](bool ok) { connected = ok; });
    EXPECT_TRUE(loop.runUntil([this] { return connected.has_value(); }, kWaitMs));
    peer = listener.accept();
  }
  ~SocketStreamTest() override {
    if (peer >= 0) ::close(peer);
  }
  NetStream::Transfer readInto(std::vector<uint8_t>& into) { return stream.read(piecesOf(into)); }

  PollLoop loop;
  LoopbackListener listener;
  SocketStream stream{loop};
  std::optional<bool> connected;
  int peer = -1;
  int readable = 0;
  int writable = 0;
};

TEST_F(SocketStreamTest, CarriesBytesBothWaysAndSaysWhenTheyCome) {
  ASSERT_TRUE(connected.value_or(false));
  std::vector<uint8_t> hello = bytePattern(1000, 4);
  NetStream::Transfer t = stream.write(piecesOf(hello));
  ASSERT_EQ(t.status, NetStream::Transfer::Status::Moved);
  EXPECT_EQ(t.bytes, hello.size());
  std::vector<uint8_t> got(1000);
  size_t have = 0;
  while (have < got.size()) {
    const ssize_t n = ::read(peer, got.data() + have, got.size() - have);
    ASSERT_GT(n, 0);
    have += static_cast<size_t>(n);
  }
  EXPECT_EQ(got, hello);

  std::vector<uint8_t> room(10);
  EXPECT_EQ(readInto(room).status, NetStream::Transfer::Status::Again);
  EXPECT_EQ(::write(peer, "abc", 3), 3);
  ASSERT_TRUE(loop.runUntil([this] { return readable > 0; }, kWaitMs));
  t = readInto(room);
  EXPECT_EQ(t.status, NetStream::Transfer::Status::Moved);
  EXPECT_EQ(t.bytes, 3u);
  EXPECT_EQ(writable, 0) << "writable notices only when asked for";
}

TEST_F(SocketStreamTest, APeerThatStopsReadingHoldsTheWriterBack) {
  ASSERT_TRUE(connected.value_or(false));
  std::vector<uint8_t> block(65536, 0x55);
  size_t written = 0;
  for (int i = 0; i < 10000; ++i) {
    const NetStream::Transfer t = stream.write(piecesOf(block));
    if (t.status != NetStream::Transfer::Status::Moved) {
      EXPECT_EQ(t.status, NetStream::Transfer::Status::Again);
      break;
    }
    written += t.bytes;
  }
  EXPECT_LT(written, 64u * 1024 * 1024);
  stream.watchWritable(true);
  // The peer reads: room again.
  std::vector<uint8_t> sink(1 << 20);
  for (int i = 0; i < 8; ++i) {
    if (::recv(peer, sink.data(), sink.size(), MSG_DONTWAIT) <= 0) break;
  }
  EXPECT_TRUE(loop.runUntil([this] { return writable > 0; }, kWaitMs));
}

TEST_F(SocketStreamTest, APeerThatGoesIsSeenGoneAndWritingCostsNoSignal) {
  ASSERT_TRUE(connected.value_or(false));
  ::close(peer);
  peer = -1;
  ASSERT_TRUE(loop.runUntil([this] { return readable > 0; }, kWaitMs));
  std::vector<uint8_t> room(10);
  EXPECT_EQ(readInto(room).status, NetStream::Transfer::Status::Gone);
  // Writing to a closed connection fails without SIGPIPE (which would end the process).
  std::vector<uint8_t> bytes(100, 1);
  NetStream::Transfer t{};
  for (int i = 0; i < 10 && t.status != NetStream::Transfer::Status::Gone; ++i) {
    t = stream.write(piecesOf(bytes));
    loop.runFor(10);
  }
  EXPECT_EQ(t.status, NetStream::Transfer::Status::Gone);
}

TEST_F(SocketStreamTest, ClosingEndsTheConnectionAndItsNotices) {
  ASSERT_TRUE(connected.value_or(false));
  stream.close();
  EXPECT_EQ(::write(peer, "x", 1), 1);
  loop.runFor(50);
  EXPECT_EQ(readable, 0);
  char byte = 0;
  EXPECT_EQ(::read(peer, &byte, 1), 0) << "the peer sees the end of the stream";
}

}  // namespace
}  // namespace zelkora::test
