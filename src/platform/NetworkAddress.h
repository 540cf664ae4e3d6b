#pragma once
// A serial port on a device server, as the device of a COM name names it:
// "rfc2217://host:port" (the port's settings and modem lines carried by RFC 2217) or
// "tcp://host:port" (data only). The host is a name, an IPv4 address or an IPv6 address
// in brackets ("rfc2217://[::1]:7000").

#include <cstdint>
#include <optional>
#include <string>

namespace zelkora {

struct NetworkAddress {
  enum class Protocol { Rfc2217, Tcp };
  // What keeps a text from being an address, the first thing found reading it from the left.
  enum class Flaw {
    None,
    Scheme,  // neither "rfc2217://" nor "tcp://" in front
    NoHost,  // nothing between the scheme and the port
    Host,    // not a name, an IPv4 address or an IPv6 address in brackets
    NoPort,  // no ":port" after the host
    Port,    // not a number from 1 to 65535
  };

  Protocol protocol = Protocol::Rfc2217;
  std::string host;
  uint16_t port = 0;

  // Whether a device text is meant as a network address (it has a scheme), well formed or
  // not: such a text never names a device file.
  static bool looksLikeOne(const std::string& device);
  // Nullopt for anything but a well-formed address of the two kinds, port 1 to 65535.
  static std::optional<NetworkAddress> parse(const std::string& device);
  // Flaw::None exactly when parse() takes the text.
  static Flaw flawOf(const std::string& device);
  // The address written back as parse() takes it.
  std::string text() const;
};

}  // namespace zelkora
