// The serial port the program ships over a network device, in the simulated world: a
// device server on the simulated network with a modem on its line.
#include <gtest/gtest.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/CommPort.h"
#include "platform/linux/NetworkPortDevice.h"
#include "platform/linux/TermiosCommPort.h"
#include "sim/support/SimCable.h"
#include "sim/support/SimModem.h"
#include "sim/support/SimNetwork.h"
#include "sim/support/SimRfc2217Server.h"
#include "support/BytePattern.h"
#include "support/SimLoop.h"

namespace zelkora::sim {
namespace {

constexpr const char* ServerHost = "ts1.plant";
constexpr uint16_t ServerPort = 4001;

// Counts what a plain TCP server (a data-only accepter) receives and sends back.
struct PlainServer {
  SimNetLink::End* end = nullptr;
  std::vector<uint8_t> received;
  void accept(SimNetLink::End& e) {
    end = &e;
    e.onReadable = [this] {
      const std::vector<uint8_t> bytes = end->read();
      received.insert(received.end(), bytes.begin(), bytes.end());
    };
  }
};

class NetworkPortTest : public ::testing::Test {
 public:
  NetworkPortTest() {
    network.setLatencyMs(5);
    network.listen(ServerHost, ServerPort, [this](SimNetLink::End& e) { server.accept(e); });
    modem.setFlowControl(SimSerialDevice::Flow::None);
    modem.setFormat({115200, 8, 1});
    port.setCommPort(3);
    port.setSettings("115200,N,8,1");
    port.setHandshaking(comm::comNone);
    port.setDTREnable(true);
    port.setInBufferSize(4096);
    port.setOutBufferSize(4096);
    port.setRThreshold(1);
    port.setSThreshold(1);
    port.OnComm = [this] {
      const int event = port.CommEvent();
      events.push_back(event);
      if (event == comm::comEvReceive) {
        const std::vector<uint8_t> bytes = port.Input();
        received.insert(received.end(), bytes.begin(), bytes.end());
      }
      if (event == comm::comEvSend) sendMore();
    };
  }

  bool open() {
    const bool ok = port.setPortOpen(true);
    loop.advance(50);
    return ok;
  }
  // Queues `bytes` as the relay does: what fits now, the rest at the send events.
  void send(const std::vector<uint8_t>& bytes) {
    toSend.insert(toSend.end(), bytes.begin(), bytes.end());
    sendMore();
  }
  void sendMore() {
    const size_t room = static_cast<size_t>(port.OutBufferSize() - port.OutBufferCount());
    const size_t n = std::min(room, toSend.size() - sent);
    if (n == 0) return;
    port.Output(std::vector<uint8_t>(toSend.begin() + static_cast<ptrdiff_t>(sent),
                                     toSend.begin() + static_cast<ptrdiff_t>(sent + n)));
    sent += n;
  }
  int count(int code) const {
    return static_cast<int>(std::count(events.begin(), events.end(), code));
  }

  SimLoop loop;
  SimNetwork network{loop};
  SimCable line{loop, SimCable::Wiring::Straight};
  SimRfc2217Server server{loop, line.end(0)};
  SimModem modem{loop, line.end(1)};
  SimNetStream stream{loop, network};
  NetworkPortDevice device{loop, stream};
  std::string address = std::string("rfc2217://") + ServerHost + ":" + std::to_string(ServerPort);
  TermiosCommPort port{loop, [this](int) { return address; }, device};

  std::vector<int> events;
  std::vector<uint8_t> received;
  std::vector<uint8_t> toSend;
  size_t sent = 0;
};

TEST_F(NetworkPortTest, AConnectionThatCannotBeMadeFailsTheOpen) {
  struct Case {
    const char* name;
    std::function<void(NetworkPortTest&)> arrange;
    int64_t atLeastMs, atMostMs;
  };
  for (const Case& c : {
           Case{"refused",
                [](NetworkPortTest& t) { t.network.stopListening(ServerHost, ServerPort); }, 0,
                100},
           Case{"unreachable", [](NetworkPortTest& t) { t.network.setUnreachable(ServerHost); },
                NetworkPortDevice::ConnectTimeoutMs, NetworkPortDevice::ConnectTimeoutMs + 100},
           Case{"malformed", [](NetworkPortTest& t) { t.address = "rfc2217://ts1.plant"; }, 0, 0},
       }) {
    NetworkPortTest& t = *this;
    c.arrange(t);
    const int64_t started = loop.nowMs();
    EXPECT_FALSE(port.setPortOpen(true)) << c.name;
    EXPECT_FALSE(port.PortOpen()) << c.name;
    EXPECT_GE(loop.nowMs() - started, c.atLeastMs) << c.name;
    EXPECT_LE(loop.nowMs() - started, c.atMostMs) << c.name;
    network.listen(ServerHost, ServerPort, [this](SimNetLink::End& e) { server.accept(e); });
    network.setUnreachable(ServerHost, false);
    address = std::string("rfc2217://") + ServerHost + ":" + std::to_string(ServerPort);
  }
  EXPECT_TRUE(events.empty());
}

TEST_F(NetworkPortTest, TheSettingsReachTheServersLine) {
  port.setSettings("19200,N,7,2");
  port.setHandshaking(comm::comRTS);
  port.setRTSEnable(true);
  ASSERT_TRUE(open());
  EXPECT_EQ(line.end(0).format(), (LineFormat{19200, 7, 2}));
  EXPECT_TRUE(modem.dtrFromPort());
  EXPECT_TRUE(modem.rtsFromPort());
  const auto& sub = server.subcommands();
  EXPECT_NE(
      std::find_if(sub.begin(), sub.end(),
                   [](const auto& s) { return s.code == 5 && s.value == std::vector<uint8_t>{3}; }),
      sub.end())
      << "hardware flow control asked of the server";
  // A change while open goes at once.
  port.setDTREnable(false);
  loop.advance(50);
  EXPECT_FALSE(modem.dtrFromPort());
}

TEST_F(NetworkPortTest, DataGoesBothWaysIntactAndInOrder) {
  ASSERT_TRUE(open());
  const std::vector<uint8_t> up = test::bytePattern(50000, 41);
  const std::vector<uint8_t> down = test::bytePattern(50000, 42);
  send(up);
  modem.send(down);
  ASSERT_TRUE(loop.runUntil(
      [&] { return modem.receivedBytes.size() >= up.size() && received.size() >= down.size(); },
      20000));
  EXPECT_EQ(modem.receivedBytes, up);
  EXPECT_EQ(received, down);
  EXPECT_EQ(count(comm::comEventTxFull) + count(comm::comEventRxOver), 0);
}

TEST_F(NetworkPortTest, CarrierRingAndErrorsAreTheEventsOfALocalPort) {
  ASSERT_TRUE(open());
  events.clear();
  modem.setCarrier(true);
  loop.advance(50);
  EXPECT_TRUE(port.CDHolding());
  modem.ring(1000);
  loop.advance(1100);
  modem.setFormat({9600, 8, 1});
  modem.send({0x55});
  loop.advance(50);
  EXPECT_EQ(events, (std::vector<int>{comm::comEvCD, comm::comEvRing, comm::comEvRing,
                                      comm::comEventFrame}));
}

TEST_F(NetworkPortTest, ALostConnectionIsAVanishedDevice) {
  for (bool drop : {true, false}) {
    ASSERT_TRUE(open());
    events.clear();
    send(test::bytePattern(20000, 7));
    loop.advance(20);
    if (drop) {
      network.lastLink()->drop();
    } else {
      server.hangUp();
    }
    loop.advance(500);
    EXPECT_EQ(events.empty() ? 0 : events.back(), comm::comEventDCB) << (drop ? "drop" : "hang-up");
    EXPECT_EQ(count(comm::comEventDCB), 1);
    port.setPortOpen(false);
    toSend.clear();
    sent = 0;
  }
}

TEST_F(NetworkPortTest, ServersThatDoNotSpeakTheComPortOption) {
  struct Case {
    const char* name;
    bool refuse;
    int64_t openAtLeastMs, openAtMostMs;
  };
  for (const Case& c : {Case{"refuses it", true, 0, 100},
                        Case{"never answers", false, NetworkPortDevice::NegotiationTimeoutMs,
                             NetworkPortDevice::NegotiationTimeoutMs + 100}}) {
    PlainServer silent;
    if (c.refuse) {
      server.behaviour.refuseComPort = true;
      modem.setFormat(line.end(0).format());  // the server's line keeps its own settings
    } else {
      network.listen(ServerHost, ServerPort, [&](SimNetLink::End& e) { silent.accept(e); });
    }
    const int64_t started = loop.nowMs();
    ASSERT_TRUE(port.setPortOpen(true)) << c.name;
    EXPECT_GE(loop.nowMs() - started, c.openAtLeastMs) << c.name;
    EXPECT_LE(loop.nowMs() - started, c.openAtMostMs) << c.name;
    EXPECT_FALSE(port.CDHolding()) << c.name;
    // Data still goes, escaped as Telnet wants it.
    port.Output({0x41, 0xFF, 0x42});
    loop.advance(100);
    if (c.refuse) {
      EXPECT_EQ(modem.receivedBytes, (std::vector<uint8_t>{0x41, 0xFF, 0x42})) << c.name;
    } else {
      ASSERT_GE(silent.received.size(), 4u);
      EXPECT_EQ(std::vector<uint8_t>(silent.received.end() - 4, silent.received.end()),
                (std::vector<uint8_t>{0x41, 0xFF, 0xFF, 0x42}));
    }
    port.setPortOpen(false);
  }
}

TEST_F(NetworkPortTest, PlainTcpCarriesEveryByteAsItIsAndNoLines) {
  PlainServer plain;
  network.listen("raw.plant", 4002, [&](SimNetLink::End& e) { plain.accept(e); });
  address = "tcp://raw.plant:4002";
  ASSERT_TRUE(open());
  const std::vector<uint8_t> bytes = test::bytePattern(3000, 9);
  send(bytes);
  loop.advance(200);
  EXPECT_EQ(plain.received, bytes);
  plain.end->write(std::vector<uint8_t>{0xFF, 0xFA, 0x2C, 0x6B, 0x80, 0xFF, 0xF0});
  loop.advance(50);
  EXPECT_EQ(received, (std::vector<uint8_t>{0xFF, 0xFA, 0x2C, 0x6B, 0x80, 0xFF, 0xF0}));
  EXPECT_FALSE(port.CDHolding());
}

// A server that passes on every few bytes at once sends a dense stream of small segments:
// the port takes them in fewer, larger reads, each byte late by at most the device's rest;
// a segment after a quiet spell is taken the moment it arrives.
TEST_F(NetworkPortTest, ADenseStreamOfSmallSegmentsIsTakenInLargerPieces) {
  PlainServer plain;
  network.listen("raw.plant", 4002, [&](SimNetLink::End& e) { plain.accept(e); });
  address = "tcp://raw.plant:4002";
  ASSERT_TRUE(open());
  constexpr int LatencyMs = 5;
  constexpr size_t Segment = 64;
  constexpr int Segments = 200;
  const std::vector<uint8_t> bytes = test::bytePattern(Segment * Segments, 23);
  const auto segment = [&](int i) {
    return std::vector<uint8_t>(bytes.begin() + static_cast<ptrdiff_t>(Segment * i),
                                bytes.begin() + static_cast<ptrdiff_t>(Segment * (i + 1)));
  };

  plain.end->write(segment(0));
  loop.advance(LatencyMs);
  EXPECT_EQ(received.size(), Segment) << "a segment after a quiet spell waits for nothing";

  for (int i = 1; i < Segments; ++i) {
    plain.end->write(segment(i));
    loop.advance(1);
    // Everything sent LatencyMs + RestMs ago or earlier has arrived.
    const int due = std::max(0, i + 1 - LatencyMs - NetworkPortDevice::RestMs);
    ASSERT_GE(received.size(), Segment * static_cast<size_t>(due)) << "at segment " << i;
  }
  loop.advance(LatencyMs + NetworkPortDevice::RestMs);
  EXPECT_EQ(received, bytes);
  EXPECT_LE(count(comm::comEvReceive), Segments * 6 / 10);

  // Once the stream has paused, the next segment is again taken at once.
  loop.advance(100);
  const size_t before = received.size();
  plain.end->write(std::vector<uint8_t>{1, 2, 3});
  loop.advance(LatencyMs);
  EXPECT_EQ(received.size(), before + 3);
}

// The pacing never holds a port with a small input buffer to a buffer's worth per rest: a
// read that fills the room it was offered is followed by the next without a pause. Here
// the reader takes the input once a millisecond, as a relay does whose other port is busy.
TEST_F(NetworkPortTest, APortWithASmallInputBufferIsNotHeldBackByThePacing) {
  PlainServer plain;
  network.listen("raw.plant", 4002, [&](SimNetLink::End& e) { plain.accept(e); });
  address = "tcp://raw.plant:4002";
  constexpr int Buffer = 512;
  port.setInBufferSize(Buffer);
  port.OnComm = [] {};
  std::unique_ptr<Timer> reader = loop.createTimer();
  reader->setInterval(1);
  reader->onTick = [&] {
    const std::vector<uint8_t> bytes = port.Input();
    received.insert(received.end(), bytes.begin(), bytes.end());
  };
  reader->setEnabled(true);
  ASSERT_TRUE(open());
  const std::vector<uint8_t> bytes = test::bytePattern(100 * Buffer, 29);
  size_t written = 0;
  const int64_t started = loop.nowMs();
  ASSERT_TRUE(loop.runUntil(
      [&] {
        written += plain.end->write(bytes.data() + written, bytes.size() - written);
        return received.size() >= bytes.size();
      },
      10000));
  EXPECT_EQ(received, bytes);
  EXPECT_LE(loop.nowMs() - started, 120) << "a buffer's worth a millisecond, and the latency";
}

TEST_F(NetworkPortTest, ASlowLineHoldsTheOutputBackAndNothingIsDropped) {
  port.setSettings("9600,N,8,1");
  modem.setFormat({9600, 8, 1});
  ASSERT_TRUE(open());
  // Once the connection and the server hold what they can, the port's own buffer fills.
  const std::vector<uint8_t> bytes = test::bytePattern(200000, 13);
  send(bytes);
  loop.advance(1000);
  EXPECT_GT(port.OutBufferCount(), 0);
  EXPECT_LT(modem.receivedBytes.size(), 2000u);
  ASSERT_TRUE(loop.runUntil([&] { return modem.receivedBytes.size() >= bytes.size(); }, 300000));
  EXPECT_EQ(modem.receivedBytes, bytes);
  EXPECT_EQ(count(comm::comEventTxFull), 0);
}

TEST_F(NetworkPortTest, FlowControlSuspendFromTheServerHoldsTheOutput) {
  ASSERT_TRUE(open());
  // More than the connection and the server can hold.
  const std::vector<uint8_t> bytes = test::bytePattern(400000, 17);
  send(bytes);
  loop.advance(100);
  server.suspendClient(true);
  // What was on its way drains; then nothing more comes.
  loop.advance(30000);
  const size_t then = modem.receivedBytes.size();
  loop.advance(30000);
  EXPECT_EQ(modem.receivedBytes.size(), then);
  EXPECT_LT(then, bytes.size());
  server.suspendClient(false);
  ASSERT_TRUE(loop.runUntil([&] { return modem.receivedBytes.size() >= bytes.size(); }, 120000));
  EXPECT_EQ(modem.receivedBytes, bytes);
}

}  // namespace
}  // namespace zelkora::sim
