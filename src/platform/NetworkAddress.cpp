/*
 * Parses device texts of the two schemes into protocol, host and port, reporting the first flaw
 * found from the left. parse() and flawOf() run the same reader: one keeps the address, the other
 * only the flaw. text() writes an address back and brackets any host holding a colon.
 */
#include "platform/NetworkAddress.h"

#include <cctype>

namespace zelkora {

namespace {
constexpr const char* Rfc2217Scheme = "rfc2217://";
constexpr const char* TcpScheme = "tcp://";

bool startsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

// Five digits at most keeps the sum well inside unsigned before the range check; "70000" passes
// the length test but exceeds 65535, and "0" or "00000" is refused as zero.
std::optional<uint16_t> portNumber(const std::string& digits) {
  if (digits.empty() || digits.size() > 5) return std::nullopt;
  unsigned value = 0;
  for (char c : digits) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  if (value == 0 || value > 65535) return std::nullopt;
  return static_cast<uint16_t>(value);
}

bool plainHost(const std::string& host) {
  if (host.empty()) return false;
  for (char c : host) {
    const auto u = static_cast<unsigned char>(c);
    if (!std::isalnum(u) && c != '-' && c != '.' && c != '_') return false;
  }
  return true;
}

// Hex digits, colons and dots only (dots for an embedded IPv4 part), and at least one colon, so
// "[1234]" is a Host flaw.
bool ipv6Host(const std::string& host) {
  if (host.empty()) return false;
  for (char c : host) {
    if (!std::isxdigit(static_cast<unsigned char>(c)) && c != ':' && c != '.') return false;
  }
  return host.find(':') != std::string::npos;
}

// Reads `device` into `address`; what is wrong with it, if anything.
NetworkAddress::Flaw read(const std::string& device, NetworkAddress& address) {
  using Flaw = NetworkAddress::Flaw;
  std::string rest;
  if (startsWith(device, Rfc2217Scheme)) {
    address.protocol = NetworkAddress::Protocol::Rfc2217;
    rest = device.substr(std::string(Rfc2217Scheme).size());
  } else if (startsWith(device, TcpScheme)) {
    address.protocol = NetworkAddress::Protocol::Tcp;
    rest = device.substr(std::string(TcpScheme).size());
  } else {
    return Flaw::Scheme;
  }
  std::string host;
  std::string port;
  bool bracketed = false;
  if (startsWith(rest, "[")) {
    const size_t close = rest.find(']');
    if (close == std::string::npos) return Flaw::Host;
    host = rest.substr(1, close - 1);
    bracketed = true;
    const std::string after = rest.substr(close + 1);
    if (after.empty() || after == ":") {
      if (host.empty()) return Flaw::NoHost;
      return ipv6Host(host) ? Flaw::NoPort : Flaw::Host;
    }
    if (after.front() != ':') return Flaw::Host;
    port = after.substr(1);
  } else {
    const size_t colon = rest.rfind(':');
    host = rest.substr(0, colon);
    if (colon != std::string::npos) port = rest.substr(colon + 1);
  }
  if (host.empty()) return Flaw::NoHost;
  if (bracketed ? !ipv6Host(host) : !plainHost(host)) return Flaw::Host;
  if (port.empty()) return Flaw::NoPort;
  const std::optional<uint16_t> number = portNumber(port);
  if (!number) return Flaw::Port;
  address.host = host;
  address.port = *number;
  return Flaw::None;
}
}  // namespace

bool NetworkAddress::looksLikeOne(const std::string& device) {
  return device.find("://") != std::string::npos;
}

std::optional<NetworkAddress> NetworkAddress::parse(const std::string& device) {
  NetworkAddress address;
  if (read(device, address) != Flaw::None) return std::nullopt;
  return address;
}

NetworkAddress::Flaw NetworkAddress::flawOf(const std::string& device) {
  NetworkAddress unused;
  return read(device, unused);
}

std::string NetworkAddress::text() const {
  const std::string scheme = protocol == Protocol::Rfc2217 ? Rfc2217Scheme : TcpScheme;
  const std::string shownHost = host.find(':') != std::string::npos ? "[" + host + "]" : host;
  return scheme + shownHost + ":" + std::to_string(port);
}

}  // namespace zelkora
