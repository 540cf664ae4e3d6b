// The client codec against the simulated device server, in virtual time: a modem on the
// server's line, the connection between them with latency, stalls and drops.
#include <gtest/gtest.h>
#include <sys/ioctl.h>

#include <algorithm>

#include "platform/CommPort.h"
#include "platform/linux/LineEvents.h"
#include "platform/linux/Rfc2217Codec.h"
#include "sim/support/SimCable.h"
#include "sim/support/SimLoop.h"
#include "sim/support/SimModem.h"
#include "sim/support/SimNetLink.h"
#include "sim/support/SimRfc2217Server.h"
#include "support/BytePattern.h"

namespace zelkora::sim {
namespace {

using Codec = Rfc2217Codec;

// The client's end as a network port drives it: reads whatever arrives, sends data while
// the codec allows and its queue is short.
class Client {
 public:
  // The link's callbacks all end in pump, so each arrival or freed send space moves data on
  // without the test driving it; the client holds only a reference to the link's end, which must
  // outlive it.
  explicit Client(SimNetLink::End& net) : net_(net) {
    net_.onReadable = [this] { pump(); };
    net_.onWritable = [this] { pump(); };
    net_.onClosed = [this] { closed = true; };
  }
  // Bytes are queued first and handed to the codec only as far as pump allows; the rest waits for
  // a later readable or writable callback.
  void send(const std::vector<uint8_t>& bytes) {
    toSend_.insert(toSend_.end(), bytes.begin(), bytes.end());
    pump();
  }
  // Reading comes before sending, and everything readable is taken in one call; the codec's output
  // buffer is sized to the input, and receive's return value cuts it to the data bytes it wrote.
  void pump() {
    while (net_.available() > 0) {
      const std::vector<uint8_t> in = net_.read(4096);
      std::vector<uint8_t> data(in.size());
      data.resize(codec.receive(in.data(), in.size(), data.data()));
      received.insert(received.end(), data.begin(), data.end());
      // Events come from comparing the last saved lines and counters with the codec's current
      // ones: line changes first, then errors.
      const LineCounters now = codec.counters();
      for (int code : LineEvents::lineChanges(lines_, codec.modemLines(), counters_, now)) {
        events.push_back(code);
      }
      for (int code : LineEvents::errors(counters_, now)) events.push_back(code);
      // Saving the snapshot is what stops the same change from being reported again on the next
      // pass.
      lines_ = codec.modemLines();
      counters_ = now;
    }
    // Data goes in chunks of at most 1024 bytes while the codec allows it and its outbound queue
    // is under 4096. With 2500 unsent bytes and an empty queue, the chunks are 1024, 1024 and 452.
    // The size is checked only before each chunk, so the queue can pass 4096 by up to one encoded
    // chunk; whatever is left stays in toSend_.
    while (codec.readyForData() && sent_ < toSend_.size() && codec.outboundSize() < 4096) {
      const size_t n = std::min<size_t>(1024, toSend_.size() - sent_);
      codec.sendData(toSend_.data() + sent_, n);
      sent_ += n;
    }
    const std::span<const uint8_t> out = codec.outbound();
    // Only the bytes the link accepted are consumed; the remainder stays in the codec for the next
    // writable callback.
    codec.consume(net_.write(out.data(), out.size()));
  }
  // Counts only bytes not yet given to the codec, not those queued in it or travelling on the
  // link.
  size_t unsentData() const { return toSend_.size() - sent_; }

  Codec codec;
  std::vector<uint8_t> received;
  std::vector<int> events;
  bool closed = false;

 private:
  SimNetLink::End& net_;
  std::vector<uint8_t> toSend_;
  size_t sent_ = 0;
  // The snapshots start at zero and default counters, so the first pass reports any line already
  // raised.
  int lines_ = 0;
  LineCounters counters_;
};

class ServerSimTest : public ::testing::Test {
 protected:
  // Each test starts with 20 ms of latency and the modem at 115200, 8 bits, 1 stop bit, with no
  // flow control.
  ServerSimTest() {
    link.setLatencyMs(20);
    modem.setFormat({115200, 8, 1});
    modem.setFlowControl(SimSerialDevice::Flow::None);
  }
  void connect() {
    server.accept(link.server());
    // Without this, sendData would be held until negotiation ends (readyForData gates it).
    client.codec.stopWaiting();  // data may go at once; settings follow when agreed
    client.pump();
  }
  // The modem gets the same format as the one requested of the server's line; characters at
  // another format arrive garbled, as the frame-error step below shows.
  void setUpLine(int32_t speed, int dataBits, Codec::StopBits stop, double stopBits) {
    client.codec.setBaudRate(static_cast<uint32_t>(speed));
    client.codec.setDataSize(static_cast<uint8_t>(dataBits));
    client.codec.setParity(Codec::Parity::None);
    client.codec.setStopBits(stop);
    client.codec.setFlow(Codec::Flow::None);
    client.codec.setDTR(true);
    client.codec.setRTS(true);
    modem.setFormat({speed, dataBits, stopBits});
  }

  // Runs until `up` reached the modem and `down` the client (at most `ms` of virtual time)
  // and checks that each arrived whole and in order.
  void ExpectBothWaysWhole(const std::vector<uint8_t>& up, const std::vector<uint8_t>& down,
                           int64_t ms) {
    // runUntil gives up after ms; the >= checks let the EXPECT_EQs below catch extra or reordered
    // bytes.
    ASSERT_TRUE(loop.runUntil(
        [&] {
          return modem.receivedBytes.size() >= up.size() && client.received.size() >= down.size();
        },
        ms));
    EXPECT_EQ(modem.receivedBytes, up);
    EXPECT_EQ(client.received, down);
  }

  // Members are built in declaration order, and each one uses members declared above it, so
  // reordering them would hand out unbuilt objects.
  SimLoop loop;
  SimNetLink link{loop};
  SimCable cable{loop, SimCable::Wiring::Straight};
  SimRfc2217Server server{loop, cable.end(0)};
  SimModem modem{loop, cable.end(1)};
  Client client{link.client()};
};

TEST_F(ServerSimTest, SettingsReachTheServersLineWhateverItAnswers) {
  struct Case {
    const char* name;
    SimRfc2217Server::Behaviour behaviour;
  };
  // Each case builds its own loop, link, cable, server and modem, so one behaviour cannot leave
  // state behind for the next; all four must give the same result.
  for (const Case& c : {Case{"answers all", {false, true, true, true}},
                        Case{"like ser2net on a pty", {false, true, false, true}},
                        Case{"answers nothing", {false, false, false, true}},
                        Case{"waits for the client", {false, true, false, false}}}) {
    SimLoop l;
    SimNetLink n(l);
    SimCable line(l, SimCable::Wiring::Straight);
    SimRfc2217Server s(l, line.end(0));
    SimModem m(l, line.end(1));
    Client x(n.client());
    s.behaviour = c.behaviour;
    s.accept(n.server());
    x.codec.setBaudRate(19200);
    x.codec.setDataSize(7);
    x.codec.setStopBits(Codec::StopBits::Two);
    x.codec.setFlow(Codec::Flow::Hardware);
    x.codec.setDTR(true);
    x.pump();
    // 200 ms is ten link latencies, enough for the settings to go out and any answers to come
    // back.
    l.advance(200);
    EXPECT_EQ(x.codec.comPort(), Codec::ComPort::Active) << c.name;
    EXPECT_EQ(line.end(0).format(), (LineFormat{19200, 7, 2})) << c.name;
    EXPECT_TRUE(m.dtrFromPort()) << c.name;
    EXPECT_EQ(s.modemStateMask(), Codec::ModemStateMask) << c.name;
    EXPECT_EQ(s.lineStateMask(), Codec::LineStateMask) << c.name;
    // Nothing the client does waits for an answer.
    x.codec.setDataSize(8);
    // The modem is matched to the new data size at once, and the data is expected within the same
    // 200 ms.
    m.setFormat({19200, 8, 2});
    x.send(test::bytePattern(300, 3));
    l.advance(200);
    EXPECT_EQ(m.receivedBytes, test::bytePattern(300, 3)) << c.name;
  }
}

TEST_F(ServerSimTest, AServerThatRefusesTheOptionStillCarriesData) {
  // With the option refused, no subcommand reaches the server and its line keeps its own format;
  // the modem is matched to that format, not to the requested one.
  server.behaviour.refuseComPort = true;
  connect();
  client.codec.setBaudRate(19200);
  loop.advance(200);
  EXPECT_EQ(client.codec.comPort(), Codec::ComPort::Refused);
  EXPECT_TRUE(server.subcommands().empty());
  EXPECT_EQ(cable.end(0).format().speed, 9600);
  modem.setFormat(cable.end(0).format());
  const std::vector<uint8_t> pattern = test::bytePattern(2000, 5);
  client.send(pattern);
  modem.send(pattern);
  loop.advance(5000);
  EXPECT_EQ(modem.receivedBytes, pattern);
  EXPECT_EQ(client.received, pattern);
}

TEST_F(ServerSimTest, DataGoesBothWaysAtOnceIntactAndInOrder) {
  connect();
  setUpLine(115200, 8, Codec::StopBits::One, 1);
  loop.advance(100);
  // Every byte value, IAC among them, both ways at once.
  const std::vector<uint8_t> up = test::bytePattern(30000, 11);
  const std::vector<uint8_t> down = test::bytePattern(30000, 12);
  client.send(up);
  modem.send(down);
  // At 115200 with 10 bits a character, 30000 bytes take about 2.6 s each way, well inside 10000
  // ms.
  ExpectBothWaysWhole(up, down, 10000);
}

TEST_F(ServerSimTest, CarrierRingAndLineErrorsReachTheClientAsPortEvents) {
  connect();
  setUpLine(9600, 8, Codec::StopBits::One, 1);
  loop.advance(100);
  // Events are cleared before each step so each comparison sees only that step's events.
  client.events.clear();
  modem.setCarrier(true);
  loop.advance(50);
  EXPECT_EQ(client.events, std::vector<int>{comm::comEvCD});
  EXPECT_EQ(client.codec.modemLines() & TIOCM_CD, TIOCM_CD);
  client.events.clear();
  modem.ring(1000);
  loop.advance(1100);
  // The rising edge and the end of the ring, as a local port reports them.
  EXPECT_EQ(client.events, (std::vector<int>{comm::comEvRing, comm::comEvRing}));
  client.events.clear();
  modem.setCTS(false);
  modem.setCarrier(false);
  loop.advance(50);
  // Both lines change within one step, and the CTS event is expected before the CD event.
  EXPECT_EQ(client.events, (std::vector<int>{comm::comEvCTS, comm::comEvCD}));
  client.events.clear();
  modem.setFormat({19200, 8, 1});  // characters at a speed the server's UART does not run at
  modem.send({0x55});
  loop.advance(50);
  EXPECT_EQ(client.events, std::vector<int>{comm::comEventFrame});
}

TEST_F(ServerSimTest, ASlowLineHoldsTheClientBack) {
  connect();
  setUpLine(9600, 8, Codec::StopBits::One, 1);
  loop.advance(100);
  // At 9600 with 10 bits a character, the line carries 960 bytes a second, so under 2000 arrive in
  // the first second; all 200000 need about 208 s, within the 300000 ms limit.
  const std::vector<uint8_t> pattern = test::bytePattern(200000, 21);
  client.send(pattern);
  loop.advance(1000);
  // About a second of line time has gone out; most of the rest waits in the client.
  EXPECT_LT(modem.receivedBytes.size(), 2000u);
  EXPECT_GT(client.unsentData(), 100000u);
  ASSERT_TRUE(loop.runUntil([&] { return modem.receivedBytes.size() >= pattern.size(); }, 300000));
  EXPECT_EQ(modem.receivedBytes, pattern);
}

TEST_F(ServerSimTest, AStalledConnectionMovesNothingAndLosesNothing) {
  connect();
  setUpLine(115200, 8, Codec::StopBits::One, 1);
  loop.advance(100);
  // At 115200 each 300000-byte pattern needs about 26 s of line time, so most of it is still
  // unsent when the stall begins 100 ms later.
  const std::vector<uint8_t> up = test::bytePattern(300000, 31);
  const std::vector<uint8_t> down = test::bytePattern(300000, 32);
  client.send(up);
  modem.send(down);
  loop.advance(100);
  link.stall(true);
  // What the receiving sides already held drains; then nothing moves either way.
  loop.advance(10000);
  const size_t upThen = modem.receivedBytes.size();
  const size_t downThen = client.received.size();
  loop.advance(10000);
  EXPECT_EQ(modem.receivedBytes.size(), upThen);
  EXPECT_EQ(client.received.size(), downThen);
  EXPECT_LT(upThen, up.size());
  EXPECT_LT(downThen, down.size());
  link.stall(false);
  ExpectBothWaysWhole(up, down, 60000);
}

TEST_F(ServerSimTest, FlowControlSuspendFromTheServerHoldsTheClientsData) {
  connect();
  setUpLine(115200, 8, Codec::StopBits::One, 1);
  loop.advance(100);
  server.suspendClient(true);
  // The wait of over one latency lets the suspend reach the client before the data is queued.
  loop.advance(50);
  client.send(test::bytePattern(500, 2));
  loop.advance(500);
  EXPECT_TRUE(modem.receivedBytes.empty());
  server.suspendClient(false);
  loop.advance(500);
  EXPECT_EQ(modem.receivedBytes, test::bytePattern(500, 2));
}

TEST_F(ServerSimTest, ADroppedOrHungUpConnectionIsSeenClosed) {
  // Each way of losing the connection gets a fresh world; in both, the client must see it closed
  // and the server must drop it.
  for (bool drop : {true, false}) {
    SimLoop l;
    SimNetLink n(l);
    SimCable line(l, SimCable::Wiring::Straight);
    SimRfc2217Server s(l, line.end(0));
    SimModem m(l, line.end(1));
    Client x(n.client());
    s.accept(n.server());
    x.pump();
    l.advance(100);
    EXPECT_FALSE(x.closed);
    if (drop) {
      n.drop();
    } else {
      s.hangUp();
    }
    l.advance(100);
    EXPECT_TRUE(x.closed) << (drop ? "dropped" : "hung up");
    EXPECT_FALSE(s.connected());
  }
}

}  // namespace
}  // namespace zelkora::sim
