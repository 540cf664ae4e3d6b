// The built program relaying between a local pseudo-terminal (port 1) and a serial port on
// a device server (port 2): Debian's ser2net on the loopback address serving a second
// pseudo-terminal, as an RFC 2217 server and as a plain TCP accepter. Every byte each way
// at once, the speed of the settings at the server's device, and a server that goes away
// and comes back.

#include <gtest/gtest.h>
#include <signal.h>
#include <termios.h>

#include <cstdio>
#include <memory>
#include <thread>

#include "support/BytePattern.h"
#include "support/FarEndTransfer.h"
#include "support/RelayRig.h"
#include "support/Ser2net.h"

namespace zelkora::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr auto kRelayComesOn = 20s;
constexpr size_t kMegabyte = 1 << 20;
constexpr size_t kVolume = 5 * kMegabyte;

class NetworkRelayTest : public ::testing::TestWithParam<Ser2net::Accepter> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Ser2net::Installed()) << "ser2net is installed by scripts/install-deps";
  }

  // ser2net serves port 2's far end; the program maps COM3 to it.
  void startRelay(Ser2net::Accepter accepter, RelayOptions options = {}) {
    server_ = std::make_unique<Ser2net>(serverDir_, accepter);
    options.port2Device = server_->address();
    rig_ = std::make_unique<RelayRig>(ZELKORA_EXE, options);
    ASSERT_TRUE(server_->start(rig_->farEnd(2).slavePath()));
    rig_->start();
    ASSERT_TRUE(rig_->waitUntilRelaying(1, kRelayComesOn));
  }

  std::unique_ptr<FarEndTransfer> transfer(int from, size_t bytes, uint32_t seed) {
    return std::make_unique<FarEndTransfer>(
        rig_->farEnd(from).master(), rig_->farEnd(3 - from).master(), bytePattern(bytes, seed));
  }

  void TearDown() override {
    if (rig_) {
      rig_->program().signal(SIGTERM);
      EXPECT_EQ(rig_->program().wait(20s), 0);
    }
    rig_.reset();
    server_.reset();
  }

  TempDir serverDir_;
  std::unique_ptr<Ser2net> server_;
  std::unique_ptr<RelayRig> rig_;
};

TEST_P(NetworkRelayTest, FiveMegabytesEachWayAtOnceArriveIntactAndInOrder) {
  startRelay(GetParam());
  if (GetParam() == Ser2net::Accepter::Rfc2217) {
    // The speed of the settings (115200 bit/s) is what ser2net gave its device.
    termios t{};
    ASSERT_EQ(::tcgetattr(rig_->farEnd(2).master(), &t), 0);
    EXPECT_EQ(::cfgetospeed(&t), B115200);
    EXPECT_EQ(::cfgetispeed(&t), B115200);
  }
  auto there = transfer(1, kVolume, 51);
  auto back = transfer(2, kVolume, 52);
  const auto [thereResult, backResult] = ExpectBothIntactAtOnce(*there, *back, 60s);
  const double toServer = static_cast<double>(kVolume) / kMegabyte / thereResult.seconds;
  const double fromServer = static_cast<double>(kVolume) / kMegabyte / backResult.seconds;
  std::printf("%s: %.1f MB/s to the server's device, %.1f MB/s from it, at once\n",
              GetParam() == Ser2net::Accepter::Rfc2217 ? "RFC 2217" : "plain TCP", toServer,
              fromServer);
  RecordProperty("MBps_to_server", std::to_string(toServer));
  RecordProperty("MBps_from_server", std::to_string(fromServer));
}

INSTANTIATE_TEST_SUITE_P(Ser2net, NetworkRelayTest,
                         ::testing::Values(Ser2net::Accepter::Rfc2217, Ser2net::Accepter::Tcp),
                         [](const auto& test) {
                           return test.param == Ser2net::Accepter::Rfc2217 ? "Rfc2217" : "PlainTcp";
                         });

// ser2net stopped mid-transfer: the relay stops with the fault of a vanished device (the
// local port is closed), counts down, and comes back by itself once ser2net is back.
TEST_F(NetworkRelayTest, AServerStoppedMidTransferIsAFaultAndTheRelayComesBack) {
  startRelay(Ser2net::Accepter::Rfc2217, {.autoStart = true, .autoStartTime = 1});
  auto there = transfer(1, 64 * kMegabyte, 61);
  there->start(5s);
  std::this_thread::sleep_for(300ms);
  const auto fault = Clock::now();
  server_->stop();
  ASSERT_TRUE(rig_->waitForHangUp(1, 10s));
  ASSERT_TRUE(server_->start(rig_->farEnd(2).slavePath()));
  // Whatever was on its way before the stop is not part of the new relay: a fresh cable
  // on port 1, and what reached port 2's far end is read away.
  there->finish();
  rig_->replaceFarEnd(1);
  rig_->collect(2, 200ms);
  ASSERT_TRUE(rig_->waitUntilRelaying(1, 20s));
  std::printf("relay back %.1f s after the server stopped\n",
              std::chrono::duration<double>(Clock::now() - fault).count());
  // One countdown step is 5 s; the relay stays off until it has run out.
  EXPECT_GE(Clock::now() - fault, 4500ms);

  auto again = transfer(1, kMegabyte, 62);
  auto back = transfer(2, kMegabyte, 63);
  ExpectBothIntactAtOnce(*again, *back, 30s);
}

}  // namespace
}  // namespace zelkora::test
