#pragma once
// One of each port: element 1 belongs to port 1 (the modem side), element 2 to port 2.
// Indexed by the port number, as the program's control arrays are (lblCOM(1), lblCOM(2)),
// so that no caller converts a port number into an array index.

#include <array>
#include <cassert>
#include <cstddef>
#include <utility>

namespace zelkora {

template <typename T>
class PortPair {
 public:
  PortPair() = default;
  PortPair(T port1, T port2) : items_{std::move(port1), std::move(port2)} {}

  // Element of port n, n 1 or 2.
  T& operator()(int n) { return items_[index(n)]; }
  const T& operator()(int n) const { return items_[index(n)]; }

  // Port 1's element, then port 2's.
  auto begin() { return items_.begin(); }
  auto end() { return items_.end(); }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

  bool operator==(const PortPair&) const = default;

 private:
  static size_t index(int n) {
    assert(n == 1 || n == 2);
    return static_cast<size_t>(n - 1);
  }
  std::array<T, 2> items_{};
};

}  // namespace zelkora
