#pragma once
// A message bus of the test's own (dbus-daemon), open to every user of the machine, so
// that a stand-in for a system service and an unprivileged client can meet on it. Started
// by the constructor, stopped by the destructor.

#include <sys/types.h>

#include <string>

namespace zelkora::test {

class PrivateBus {
 public:
  PrivateBus();  // throws std::runtime_error when the daemon does not start
  ~PrivateBus();
  PrivateBus(const PrivateBus&) = delete;
  PrivateBus& operator=(const PrivateBus&) = delete;

  const std::string& address() const { return address_; }
  // A folder every user may enter, removed with the bus.
  const std::string& folder() const { return folder_; }

 private:
  std::string folder_;
  std::string address_;
  pid_t daemon_ = -1;
};

}  // namespace zelkora::test
