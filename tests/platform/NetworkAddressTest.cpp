#include "platform/NetworkAddress.h"

#include <gtest/gtest.h>

namespace zelkora::test {
namespace {

using Protocol = NetworkAddress::Protocol;

TEST(NetworkAddress, WellFormedAddresses) {
  struct Case {
    const char* text;
    Protocol protocol;
    const char* host;
    uint16_t port;
  };
  for (const Case& c :
       {Case{"rfc2217://127.0.0.1:7000", Protocol::Rfc2217, "127.0.0.1", 7000},
        Case{"tcp://ts-3.plant.example:4001", Protocol::Tcp, "ts-3.plant.example", 4001},
        Case{"rfc2217://[::1]:1", Protocol::Rfc2217, "::1", 1},
        Case{"tcp://[fe80::1:2]:65535", Protocol::Tcp, "fe80::1:2", 65535}}) {
    const std::optional<NetworkAddress> a = NetworkAddress::parse(c.text);
    ASSERT_TRUE(a) << c.text;
    EXPECT_EQ(a->protocol, c.protocol) << c.text;
    EXPECT_EQ(a->host, c.host) << c.text;
    EXPECT_EQ(a->port, c.port) << c.text;
    EXPECT_EQ(a->text(), c.text);
    EXPECT_TRUE(NetworkAddress::looksLikeOne(c.text));
  }
}

TEST(NetworkAddress, MalformedAddressesAreRefusedAndDeviceFilesAreNoAddresses) {
  for (const char* text :
       {"rfc2217://host", "rfc2217://host:", "rfc2217://:7000", "rfc2217://host:0",
        "rfc2217://host:65536", "rfc2217://host:70x", "tcp://ho st:1", "tcp://::1:7000",
        "tcp://[host]:7000", "telnet://host:23", "ssh://host:22", "/dev/ttyS0"}) {
    EXPECT_FALSE(NetworkAddress::parse(text)) << text;
  }
  EXPECT_TRUE(NetworkAddress::looksLikeOne("telnet://host:23"));
  for (const char* device : {"/dev/ttyS0", "/dev/serial/by-id/usb-FTDI_FT232R-if00-port0"}) {
    EXPECT_FALSE(NetworkAddress::looksLikeOne(device)) << device;
  }
}

TEST(NetworkAddress, TheFlawOfAMalformedAddressIsTheFirstOneFound) {
  using Flaw = NetworkAddress::Flaw;
  struct Case {
    const char* text;
    Flaw flaw;
  };
  for (const Case& c : {
           Case{"rfc2217://host:7000", Flaw::None},
           Case{"tcp://[::1]:7000", Flaw::None},
           Case{"rfc2217:/host:7000", Flaw::Scheme},
           Case{"RFC2217://host:7000", Flaw::Scheme},
           Case{"/dev/ttyS0", Flaw::Scheme},
           Case{"", Flaw::Scheme},
           Case{"tcp://", Flaw::NoHost},
           Case{"tcp://:7000", Flaw::NoHost},
           Case{"tcp://[]:7000", Flaw::NoHost},
           Case{"tcp://ho st:7000", Flaw::Host},
           Case{"tcp://::1:7000", Flaw::Host},
           Case{"tcp://[host]:7000", Flaw::Host},
           Case{"tcp://[::1:7000", Flaw::Host},
           Case{"tcp://[::1]7000", Flaw::Host},
           Case{"tcp://host", Flaw::NoPort},
           Case{"tcp://host:", Flaw::NoPort},
           Case{"tcp://[::1]", Flaw::NoPort},
           Case{"tcp://[::1]:", Flaw::NoPort},
           Case{"tcp://host:0", Flaw::Port},
           Case{"tcp://host:70000", Flaw::Port},
           Case{"tcp://host:123456", Flaw::Port},
           Case{"tcp://host:7000/", Flaw::Port},
       }) {
    EXPECT_EQ(NetworkAddress::flawOf(c.text), c.flaw) << c.text;
    EXPECT_EQ(NetworkAddress::parse(c.text).has_value(), c.flaw == Flaw::None) << c.text;
  }
}

}  // namespace
}  // namespace zelkora::test
