#pragma once
// Debian's ser2net serving one device (a pseudo-terminal's slave) on the loopback address,
// for end-to-end tests: as an RFC 2217 server or as a plain TCP accepter, at a port of its
// own, with a configuration file in the test's folder. Started and stopped by the test;
// only the process it started is ever signalled.

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <string>

#include "support/ProgramProcess.h"

namespace zelkora::test {

class Ser2net {
 public:
  enum class Accepter { Rfc2217, Tcp };

  // Whether the ser2net program is there to run.
  static bool Installed();

  // Picks its port now, so that the address is known before the device is.
  Ser2net(const TempDir& dir, Accepter accepter);
  ~Ser2net();
  Ser2net(const Ser2net&) = delete;
  Ser2net& operator=(const Ser2net&) = delete;

  // Starts it serving `device` (again, after a stop) and waits until it listens; false
  // when it does not within `timeout`.
  bool start(const std::string& device,
             std::chrono::milliseconds timeout = std::chrono::seconds(10));
  // Ends it (SIGTERM, then SIGKILL after a while) and waits for it.
  void stop();
  bool running() const { return pid_ > 0; }

  uint16_t port() const { return port_; }
  // The address a COM name is mapped to for this server.
  std::string address() const;

 private:
  bool listening() const;

  std::string dir_;
  std::string config_;
  std::string log_;
  Accepter accepter_;
  uint16_t port_ = 0;
  pid_t pid_ = -1;
};

}  // namespace zelkora::test
