// The network port's codec as tables of byte strings: what it sends, what it makes of
// what a server sends, and which port events the server's notifications give.
#include "platform/linux/Rfc2217Codec.h"

#include <gtest/gtest.h>

#include <sys/ioctl.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/CommPort.h"
#include "support/HexBytes.h"

namespace zelkora::test {
namespace {

using Codec = Rfc2217Codec;

// What the codec asks for at the start of every connection.
const std::string Opening = "ff fb 00 ff fd 00 ff fb 03 ff fd 03 ff fb 2c";
// The masks that follow every activation of the COM-PORT option (0xff escaped).
const std::string Masks = "ff fa 2c 0a 1e ff f0 ff fa 2c 0b ff ff ff f0";

// Feeds a server's bytes in pieces of `piece` bytes (0: at once); the data bytes.
std::string receive(Codec& codec, const std::string& serverHex, size_t piece = 0) {
  const std::vector<uint8_t> in = hex(serverHex);
  std::vector<uint8_t> data;
  const size_t step = piece == 0 ? std::max<size_t>(in.size(), 1) : piece;
  for (size_t at = 0; at < in.size(); at += step) {
    const size_t n = std::min(step, in.size() - at);
    std::vector<uint8_t> out(n);
    out.resize(codec.receive(in.data() + at, n, out.data()));
    data.insert(data.end(), out.begin(), out.end());
  }
  return toHex(data);
}

// What is queued for the server; taken.
std::string takeSent(Codec& codec) {
  const std::vector<uint8_t> bytes(codec.outbound().begin(), codec.outbound().end());
  codec.consume(bytes.size());
  return toHex(bytes);
}

class CodecTest : public ::testing::Test {
 protected:
  std::string feed(const std::string& serverHex, size_t piece = 0) {
    return receive(codec, serverHex, piece);
  }
  std::string sent() { return takeSent(codec); }
  void activate() {
    sent();
    feed("ff fd 2c");
    sent();
  }

  Codec codec;
};

TEST_F(CodecTest, AsksForBinarySuppressedGoAheadAndTheComPortOption) {
  EXPECT_EQ(sent(), Opening);
  EXPECT_EQ(codec.comPort(), Codec::ComPort::Asking);
  EXPECT_FALSE(codec.readyForData());
}

TEST_F(CodecTest, NegotiationAnswers) {
  struct Case {
    const char* server;
    std::string reply;
  };
  // Each case on a fresh connection, after the opening requests.
  for (const Case& c : {
           Case{"ff fd 00 ff fb 00 ff fd 03 ff fb 03", ""},  // the answers to the requests
           Case{"ff fb 01", "ff fe 01"},                     // echo: refused
           Case{"ff fd 01", "ff fc 01"},
           Case{"ff fb 63 ff fd 63", "ff fe 63 ff fc 63"},  // unknown options refused
           Case{"ff fb 2c", "ff fe 2c"},                    // the server is not the client
           Case{"ff fd 2c", Masks},                         // activation
           Case{"ff fe 2c", ""},                            // refusal
           Case{"ff fc 00", ""},                            // binary refused by the server
           // ser2net's opening burst, sent before the client says anything.
           Case{"ff fb 03 ff fd 03 ff fb 01 ff fe 01 ff fd 00 ff fb 00 ff fd 2c",
                "ff fe 01 " + Masks},
       }) {
    Codec fresh;
    takeSent(fresh);
    EXPECT_EQ(receive(fresh, c.server), "") << c.server;
    EXPECT_EQ(takeSent(fresh), c.reply) << c.server;
  }
}

TEST_F(CodecTest, TheComPortOptionSettlesWhenAgreedRefusedOrGivenUp) {
  struct Case {
    const char* server;
    bool giveUp;
    Codec::ComPort state;
    bool ready;
  };
  for (const Case& c : {Case{"", false, Codec::ComPort::Asking, false},
                        Case{"", true, Codec::ComPort::Asking, true},
                        Case{"ff fd 2c", false, Codec::ComPort::Active, true},
                        Case{"ff fe 2c", false, Codec::ComPort::Refused, true},
                        // Given up, then agreed late: the settings still go.
                        Case{"ff fd 2c", true, Codec::ComPort::Active, true},
                        // Agreed, then switched off by the server.
                        Case{"ff fd 2c ff fe 2c", false, Codec::ComPort::Refused, true}}) {
    Codec fresh;
    if (c.giveUp) fresh.stopWaiting();
    receive(fresh, c.server);
    EXPECT_EQ(fresh.comPort(), c.state) << c.server;
    EXPECT_EQ(fresh.readyForData(), c.ready) << c.server;
  }
}

TEST_F(CodecTest, ReceivedStreamsGiveTheirDataBytes) {
  struct Case {
    const char* server;
    const char* data;
  };
  for (const Case& c : {
           Case{"41 42 0d 00 0d 0a", "41 42 0d 00 0d 0a"},  // no NVT translation
           Case{"41 ff ff 42 ff ff", "41 ff 42 ff"},        // escaped IAC
           Case{"41 ff f1 42 ff f9 43", "41 42 43"},        // NOP and GA are no data
           Case{"41 ff fa 2c 6b 00 ff f0 42", "41 42"},     // a notification between data
           // Subnegotiations of other options are dropped whole: an unasked COMPRESS2 does
           // not turn what follows into compressed data, an environment is not parsed.
           Case{"41 ff fa 56 ff f0 42 43", "41 42 43"},
           Case{"41 ff fa 27 00 00 01 ff f0 42", "41 42"}, Case{"ff fa 18 ff ff ff f0 41", "41"},
           // A subnegotiation cut by a command: dropped, the command counts.
           Case{"41 ff fa 2c 6b ff f1 42", "41 42"},
           Case{"41 ff fa 2c 6b ff ff ff 42", "41"},  // still inside: nothing after it is data
       }) {
    for (size_t piece : {0, 1, 2, 3}) {
      Codec fresh;
      EXPECT_EQ(receive(fresh, c.server, piece), c.data) << c.server << " in pieces of " << piece;
    }
  }
}

TEST_F(CodecTest, AnOversizeSubnegotiationIsDroppedAndTheDataAroundItIsIntact) {
  std::string endless = "41 ff fa 2c 6b";
  for (size_t i = 0; i < 3 * TelnetReader::MaxSubnegotiation; ++i) endless += " 80";
  endless += " ff ff 20 ff f0 42 ff fa 2c 6b 10 ff f0 43";
  EXPECT_EQ(feed(endless, 7), "41 42 43");
  EXPECT_EQ(codec.droppedSubnegotiations(), 1u);
  // The one after it was taken: CTS is up.
  EXPECT_EQ(codec.modemLines(), TIOCM_CTS);
}

TEST_F(CodecTest, SentDataIsEscaped) {
  sent();
  const std::vector<uint8_t> data = hex("41 ff 42 ff ff 0d 00");
  codec.sendData(data.data(), data.size());
  EXPECT_EQ(sent(), "41 ff ff 42 ff ff ff ff 0d 00");
}

TEST_F(CodecTest, EachSubcommandWhileTheOptionIsActive) {
  activate();
  struct Case {
    std::function<void(Codec&)> call;
    const char* bytes;
  };
  for (const Case& c : {
           Case{[](Codec& x) { x.setBaudRate(115200); }, "ff fa 2c 01 00 01 c2 00 ff f0"},
           Case{[](Codec& x) { x.setBaudRate(65535); }, "ff fa 2c 01 00 00 ff ff ff ff ff f0"},
           Case{[](Codec& x) { x.setDataSize(7); }, "ff fa 2c 02 07 ff f0"},
           Case{[](Codec& x) { x.setParity(Codec::Parity::None); }, "ff fa 2c 03 01 ff f0"},
           Case{[](Codec& x) { x.setParity(Codec::Parity::Space); }, "ff fa 2c 03 05 ff f0"},
           Case{[](Codec& x) { x.setStopBits(Codec::StopBits::One); }, "ff fa 2c 04 01 ff f0"},
           Case{[](Codec& x) { x.setStopBits(Codec::StopBits::Two); }, "ff fa 2c 04 02 ff f0"},
           Case{[](Codec& x) { x.setStopBits(Codec::StopBits::OneAndHalf); },
                "ff fa 2c 04 03 ff f0"},
           Case{[](Codec& x) { x.setFlow(Codec::Flow::None); }, "ff fa 2c 05 01 ff f0"},
           Case{[](Codec& x) { x.setFlow(Codec::Flow::XonXoff); }, "ff fa 2c 05 02 ff f0"},
           Case{[](Codec& x) { x.setFlow(Codec::Flow::Hardware); }, "ff fa 2c 05 03 ff f0"},
           Case{[](Codec& x) { x.setBreak(true); }, "ff fa 2c 05 05 ff f0"},
           Case{[](Codec& x) { x.setBreak(false); }, "ff fa 2c 05 06 ff f0"},
           Case{[](Codec& x) { x.setDTR(true); }, "ff fa 2c 05 08 ff f0"},
           Case{[](Codec& x) { x.setDTR(false); }, "ff fa 2c 05 09 ff f0"},
           Case{[](Codec& x) { x.setRTS(true); }, "ff fa 2c 05 0b ff f0"},
           Case{[](Codec& x) { x.setRTS(false); }, "ff fa 2c 05 0c ff f0"},
           Case{[](Codec& x) { x.purge(Codec::Purge::Received); }, "ff fa 2c 0c 01 ff f0"},
           Case{[](Codec& x) { x.purge(Codec::Purge::ToSend); }, "ff fa 2c 0c 02 ff f0"},
           Case{[](Codec& x) { x.purge(Codec::Purge::Both); }, "ff fa 2c 0c 03 ff f0"},
       }) {
    c.call(codec);
    EXPECT_EQ(sent(), c.bytes);
  }
}

TEST_F(CodecTest, SettingsWaitForTheOptionAndGoOutWhenItIsAgreed) {
  sent();
  codec.setBaudRate(9600);
  codec.setDataSize(8);
  codec.setParity(Codec::Parity::None);
  codec.setStopBits(Codec::StopBits::One);
  codec.setFlow(Codec::Flow::Hardware);
  codec.setDTR(true);
  codec.setRTS(false);
  codec.setBreak(true);
  codec.purge(Codec::Purge::Both);  // nothing of this connection to purge yet
  codec.setBaudRate(19200);         // the last value counts
  EXPECT_EQ(sent(), "");
  feed("ff fd 2c");
  EXPECT_EQ(sent(),
            "ff fa 2c 01 00 00 4b 00 ff f0 ff fa 2c 02 08 ff f0 ff fa 2c 03 01 ff f0 "
            "ff fa 2c 04 01 ff f0 ff fa 2c 05 03 ff f0 ff fa 2c 05 08 ff f0 "
            "ff fa 2c 05 0c ff f0 ff fa 2c 05 05 ff f0 " +
                Masks);
  // Switched off and on again by the server: everything once more.
  feed("ff fe 2c");
  EXPECT_EQ(sent(), "ff fc 2c");
  codec.setBreak(false);
  EXPECT_EQ(sent(), "");
  feed("ff fd 2c");
  EXPECT_NE(sent().find("ff fa 2c 05 06 ff f0"), std::string::npos);
}

TEST_F(CodecTest, NothingWaitsForAnAnswer) {
  activate();
  codec.setDTR(true);
  codec.setRTS(true);
  sent();
  // No answer to either, and an answer with another speed than asked: data goes on.
  feed("ff fa 2c 65 00 00 25 80 ff f0");
  EXPECT_TRUE(codec.readyForData());
  const std::vector<uint8_t> data = hex("55");
  codec.sendData(data.data(), data.size());
  EXPECT_EQ(sent(), "55");
}

TEST_F(CodecTest, FlowControlSuspendHoldsDataUntilResume) {
  activate();
  EXPECT_TRUE(codec.readyForData());
  feed("ff fa 2c 6c ff f0");
  EXPECT_TRUE(codec.suspended());
  EXPECT_FALSE(codec.readyForData());
  feed("ff fa 2c 6d ff f0");
  EXPECT_TRUE(codec.readyForData());
}

// Notifications as the events a local port raises, through the same LineEvents.
TEST_F(CodecTest, NotificationsGiveThePortEventsOfALocalPort) {
  struct Case {
    const char* server;
    std::vector<int> events;
    int lines;
  };
  // Each case starts from all lines low.
  for (const Case& c : {
           Case{"ff fa 2c 6b 11 ff f0", {comm::comEvCTS}, TIOCM_CTS},
           Case{"ff fa 2c 6b 22 ff f0", {comm::comEvDSR}, TIOCM_DSR},
           Case{"ff fa 2c 6b 88 ff f0", {comm::comEvCD}, TIOCM_CD},
           Case{"ff fa 2c 6b 40 ff f0", {comm::comEvRing}, TIOCM_RI},
           Case{"ff fa 2c 6b 04 ff f0", {comm::comEvRing}, 0},  // the end of a ring
           Case{"ff fa 2c 6b b9 ff f0",
                {comm::comEvCTS, comm::comEvDSR, comm::comEvCD},
                TIOCM_CTS | TIOCM_DSR | TIOCM_CD},
           Case{"ff fa 2c 6b 08 ff f0", {comm::comEvCD}, 0},  // carrier came and went
           Case{"ff fa 2c 6b 00 ff f0", {}, 0},
           Case{"ff fa 2c 6a 08 ff f0", {comm::comEventFrame}, 0},
           Case{"ff fa 2c 6a 02 ff f0", {comm::comEventOverrun}, 0},
           Case{"ff fa 2c 6a 04 ff f0", {comm::comEventRxParity}, 0},
           Case{"ff fa 2c 6a 10 ff f0", {comm::comEventBreak}, 0},
           Case{"ff fa 2c 6a 0a ff f0", {comm::comEventFrame, comm::comEventOverrun}, 0},
           Case{"ff fa 2c 6a 61 ff f0", {}, 0},  // data ready, transmitter empty: no errors
           Case{"ff fa 2c 6b ff f0", {}, 0},     // too short to mean anything
       }) {
    Codec fresh;
    const LineCounters before = fresh.counters();
    receive(fresh, c.server);
    std::vector<int> events =
        LineEvents::lineChanges(0, fresh.modemLines(), before, fresh.counters());
    for (int code : LineEvents::errors(before, fresh.counters())) events.push_back(code);
    EXPECT_EQ(events, c.events) << c.server;
    EXPECT_EQ(fresh.modemLines(), c.lines) << c.server;
    EXPECT_EQ(fresh.takeLineNews(), !c.events.empty()) << c.server;
    EXPECT_FALSE(fresh.takeLineNews());
  }
}

}  // namespace
}  // namespace zelkora::test
