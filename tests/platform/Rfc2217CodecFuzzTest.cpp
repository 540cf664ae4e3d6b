// The network port's codec fed random and mutated server streams; the sanitizer build of
// the tests (scripts/sanitize, run by CI) runs it under the address and undefined-
// behaviour sanitizers. The seed is fixed, so a failure repeats; each test stops after
// its number of cases or its time budget, whichever comes first.
//
// Well-formed streams (data mixed with negotiation, commands and subnegotiations of any
// option and length, cut into pieces at random) must give exactly their data bytes.
// Mutated and random streams must cost no crash, no more data bytes than came in, and no
// more bytes queued for the server than a fixed multiple of what came in. What the codec
// sends meanwhile is read back by libtelnet as a server would read it: the client's data
// must arrive intact.
#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <random>
#include <vector>

#include <libtelnet.h>

#include "platform/linux/Rfc2217Codec.h"

namespace zelkora::test {
namespace {

using Clock = std::chrono::steady_clock;
using Bytes = std::vector<uint8_t>;

constexpr uint8_t IAC = 255;
constexpr int kCases = 30000;
constexpr auto kBudget = std::chrono::seconds(8);
// Bytes a received byte may make the codec queue for the server, at most: a three-byte
// agreement of the COM-PORT option sends every setting and both masks.
constexpr size_t kAnswerFactor = 40;

class Rng {
 public:
  explicit Rng(uint32_t seed) : engine_(seed) {}
  size_t below(size_t n) {
    return n == 0 ? 0 : std::uniform_int_distribution<size_t>(0, n - 1)(engine_);
  }
  uint8_t byte() { return static_cast<uint8_t>(below(256)); }
  bool chance(int percent) { return below(100) < static_cast<size_t>(percent); }
  // A byte that matters to Telnet more often than chance would give it.
  uint8_t telnetish() {
    static constexpr uint8_t special[] = {255, 255, 250, 240, 251, 252, 253, 254, 44, 0, 3, 86};
    return chance(30) ? special[below(sizeof special)] : byte();
  }

 private:
  std::mt19937 engine_;
};

struct Stream {
  Bytes wire;
  Bytes data;  // the data bytes a correct reader takes out of it
};

void putEscaped(Bytes& wire, uint8_t b) {
  wire.push_back(b);
  if (b == IAC) wire.push_back(IAC);
}

Stream wellFormed(Rng& rng) {
  static constexpr uint8_t options[] = {0, 1, 3, 24, 39, 44, 44, 44, 70, 86, 93, 200};
  Stream s;
  const size_t pieces = 1 + rng.below(40);
  for (size_t p = 0; p < pieces; ++p) {
    switch (rng.below(4)) {
      case 0: {
        const size_t n = rng.below(rng.chance(10) ? 3000 : 200);
        for (size_t i = 0; i < n; ++i) {
          const uint8_t b = rng.telnetish();
          s.data.push_back(b);
          putEscaped(s.wire, b);
        }
        break;
      }
      case 1:
        s.wire.insert(s.wire.end(), {IAC, static_cast<uint8_t>(251 + rng.below(4)),
                                     options[rng.below(sizeof options)]});
        break;
      case 2:  // NOP, GA, BREAK..., and SE outside a subnegotiation
        s.wire.insert(s.wire.end(), {IAC, static_cast<uint8_t>(240 + rng.below(10))});
        break;
      default: {
        s.wire.insert(s.wire.end(), {IAC, 250, options[rng.below(sizeof options)]});
        const size_t n =
            rng.chance(10) ? rng.below(4 * TelnetReader::MaxSubnegotiation) : rng.below(6);
        if (n > 0) putEscaped(s.wire, static_cast<uint8_t>(100 + rng.below(13)));
        for (size_t i = 1; i < n; ++i) putEscaped(s.wire, rng.telnetish());
        s.wire.insert(s.wire.end(), {IAC, 240});
        break;
      }
    }
  }
  return s;
}

Bytes mutated(Rng& rng, Bytes wire) {
  const size_t mutations = 1 + rng.below(8);
  for (size_t m = 0; m < mutations && !wire.empty(); ++m) {
    const size_t at = rng.below(wire.size());
    switch (rng.below(6)) {
      case 0:
        wire[at] = rng.telnetish();
        break;
      case 1:
        wire.insert(wire.begin() + static_cast<ptrdiff_t>(at), IAC);
        break;
      case 2:
        wire.erase(
            wire.begin() + static_cast<ptrdiff_t>(at),
            wire.begin() + static_cast<ptrdiff_t>(std::min(wire.size(), at + rng.below(20))));
        break;
      case 3: {
        const size_t n = std::min(wire.size() - at, rng.below(50));
        const Bytes copy(wire.begin() + static_cast<ptrdiff_t>(at),
                         wire.begin() + static_cast<ptrdiff_t>(at + n));
        wire.insert(wire.begin() + static_cast<ptrdiff_t>(rng.below(wire.size())), copy.begin(),
                    copy.end());
        break;
      }
      case 4:
        wire.resize(at);  // the server closes mid-way
        break;
      default:
        for (size_t i = rng.below(30); i > 0; --i) {
          wire.insert(wire.begin() + static_cast<ptrdiff_t>(at), rng.telnetish());
        }
        break;
    }
  }
  return wire;
}

// Reads what the codec sent as a server would, with libtelnet, keeping the data.
class ServerSide {
 public:
  ServerSide() { telnet_ = telnet_init(nullptr, &ServerSide::event, TELNET_FLAG_PROXY, this); }
  ~ServerSide() { telnet_free(telnet_); }
  ServerSide(const ServerSide&) = delete;
  ServerSide& operator=(const ServerSide&) = delete;
  void read(const Bytes& bytes) {
    telnet_recv(telnet_, reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }
  Bytes data;

 private:
  static void event(telnet_t*, telnet_event_t* ev, void* self) {
    if (ev->type == TELNET_EV_DATA) {
      auto* p = reinterpret_cast<const uint8_t*>(ev->data.buffer);
      static_cast<ServerSide*>(self)->data.insert(static_cast<ServerSide*>(self)->data.end(), p,
                                                  p + ev->data.size);
    }
  }
  telnet_t* telnet_ = nullptr;
};

// One connection: the stream goes in at random piece sizes while the client sends data
// and changes settings now and then; returns the data bytes received.
Bytes run(Rng& rng, const Bytes& wire) {
  Rfc2217Codec codec;
  ServerSide server;
  Bytes clientData;
  Bytes received;
  auto drain = [&] {
    const Bytes out(codec.outbound().begin(), codec.outbound().end());
    codec.consume(out.size());
    server.read(out);
  };
  drain();
  size_t at = 0;
  while (at < wire.size()) {
    const size_t n = std::min(wire.size() - at, 1 + rng.below(rng.chance(50) ? 8 : 700));
    // Half the time decoded in place, as the network port does.
    Bytes data(wire.begin() + static_cast<ptrdiff_t>(at),
               wire.begin() + static_cast<ptrdiff_t>(at + n));
    const size_t before = codec.outboundSize();
    const size_t got = rng.chance(50) ? codec.receive(data.data(), n, data.data())
                                      : codec.receive(wire.data() + at, n, data.data());
    EXPECT_LE(got, n);
    EXPECT_LE(codec.outboundSize() - before, kAnswerFactor * n);
    received.insert(received.end(), data.begin(), data.begin() + static_cast<ptrdiff_t>(got));
    at += n;
    switch (rng.below(8)) {
      case 0: {
        Bytes mine(rng.below(100));
        for (uint8_t& b : mine) b = rng.telnetish();
        codec.sendData(mine.data(), mine.size());
        clientData.insert(clientData.end(), mine.begin(), mine.end());
        break;
      }
      case 1:
        codec.setBaudRate(static_cast<uint32_t>(rng.below(1u << 24)) |
                          (rng.chance(20) ? 0xFFu : 0u));
        break;
      case 2:
        codec.setBreak(rng.chance(50));
        break;
      case 3:
        codec.purge(Rfc2217Codec::Purge::ToSend);
        break;
      case 4:
        codec.stopWaiting();
        break;
      default:
        break;
    }
    if (rng.chance(70)) drain();
  }
  drain();
  EXPECT_EQ(server.data, clientData);
  return received;
}

TEST(Rfc2217CodecFuzz, WellFormedStreamsGiveExactlyTheirData) {
  Rng rng(20240614);
  const auto start = Clock::now();
  int cases = 0;
  for (; cases < kCases && Clock::now() - start < kBudget; ++cases) {
    const Stream s = wellFormed(rng);
    ASSERT_EQ(run(rng, s.wire), s.data) << "case " << cases;
  }
  RecordProperty("cases", cases);
  std::printf("%d well-formed streams\n", cases);
}

TEST(Rfc2217CodecFuzz, MutatedAndRandomStreamsCostNothing) {
  Rng rng(7031);
  const auto start = Clock::now();
  int cases = 0;
  for (; cases < kCases && Clock::now() - start < kBudget; ++cases) {
    Bytes wire;
    if (rng.chance(30)) {
      wire.resize(rng.below(4000));
      for (uint8_t& b : wire) b = rng.telnetish();
    } else {
      wire = mutated(rng, wellFormed(rng).wire);
    }
    run(rng, wire);
    if (::testing::Test::HasFailure()) FAIL() << "case " << cases;
  }
  RecordProperty("cases", cases);
  std::printf("%d mutated or random streams\n", cases);
}

}  // namespace
}  // namespace zelkora::test
