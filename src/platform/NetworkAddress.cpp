#include "platform/NetworkAddress.h"

#include <cctype>

namespace zelkora {

namespace {
constexpr const char* Rfc2217Scheme = "rfc2217://";
constexpr const char* TcpScheme = "tcp://";

bool startsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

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

bool ipv6Host(const std::string& host) {
  if (host.empty()) return false;
  for (char c : host) {
    if (!std::isxdigit(static_cast<unsigned char>(c)) && c != ':' && c != '.') return false;
  }
  return host.find(':') != std::string::npos;
}
}  // namespace

bool NetworkAddress::looksLikeOne(const std::string& device) {
  return device.find("://") != std::string::npos;
}

std::optional<NetworkAddress> NetworkAddress::parse(const std::string& device) {
  NetworkAddress address;
  std::string rest;
  if (startsWith(device, Rfc2217Scheme)) {
    address.protocol = Protocol::Rfc2217;
    rest = device.substr(std::string(Rfc2217Scheme).size());
  } else if (startsWith(device, TcpScheme)) {
    address.protocol = Protocol::Tcp;
    rest = device.substr(std::string(TcpScheme).size());
  } else {
    return std::nullopt;
  }
  const size_t colon = rest.rfind(':');
  if (colon == std::string::npos) return std::nullopt;
  std::string host = rest.substr(0, colon);
  const std::optional<uint16_t> port = portNumber(rest.substr(colon + 1));
  if (!port) return std::nullopt;
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
    host = host.substr(1, host.size() - 2);
    if (!ipv6Host(host)) return std::nullopt;
  } else if (!plainHost(host)) {
    return std::nullopt;
  }
  address.host = host;
  address.port = *port;
  return address;
}

std::string NetworkAddress::text() const {
  const std::string scheme = protocol == Protocol::Rfc2217 ? Rfc2217Scheme : TcpScheme;
  const std::string shownHost = host.find(':') != std::string::npos ? "[" + host + "]" : host;
  return scheme + shownHost + ":" + std::to_string(port);
}

}  // namespace zelkora
