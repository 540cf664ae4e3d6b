/*
 * Runs a private dbus-daemon for tests and exposes its address. The constructor makes a temporary
 * folder and writes a bus configuration there that listens on a socket in that folder and allows
 * every user, name and message. It then spawns the daemon and reads, through a pipe, the address
 * the daemon prints. The destructor stops the daemon with SIGTERM, waits for it and deletes the
 * folder.
 */
#include "dbus/PrivateBus.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

extern char** environ;

namespace zelkora::test {

namespace {
const char* const kConfig = R"(<!DOCTYPE busconfig PUBLIC
 "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <listen>unix:path=@SOCKET@</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_destination="*"/>
    <allow receive_sender="*"/>
  </policy>
</busconfig>
)";
}  // namespace

PrivateBus::PrivateBus() {
  std::string pattern = (std::filesystem::temp_directory_path() / "zelkora-bus-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  folder_ = pattern;
  ::chmod(folder_.c_str(), 0755);
  std::string config = kConfig;
  // 8 is the length of @SOCKET@, the placeholder that the socket path replaces.
  config.replace(config.find("@SOCKET@"), 8, folder_ + "/bus");
  std::ofstream(folder_ + "/bus.conf") << config;

  int out[2];
  if (::pipe(out) != 0) throw std::runtime_error("pipe failed");
  ::fcntl(out[0], F_SETFD, FD_CLOEXEC);
  const std::string printAddress = "--print-address=" + std::to_string(out[1]);
  const std::string configFile = "--config-file=" + folder_ + "/bus.conf";
  char* argv[] = {const_cast<char*>("dbus-daemon"), const_cast<char*>("--nofork"),
                  const_cast<char*>(configFile.c_str()), const_cast<char*>(printAddress.c_str()),
                  nullptr};
  const int spawned = ::posix_spawnp(&daemon_, "dbus-daemon", nullptr, nullptr, argv, environ);
  ::close(out[1]);
  if (spawned != 0) {
    ::close(out[0]);
    throw std::runtime_error("dbus-daemon cannot be started");
  }
  // The daemon prints its address once it listens.
  for (;;) {
    pollfd p{out[0], POLLIN, 0};
    // Reads one byte at a time up to the newline, giving up after 10 s without data.
    if (::poll(&p, 1, 10000) <= 0) break;
    char c = 0;
    if (::read(out[0], &c, 1) != 1 || c == '\n') break;
    address_ += c;
  }
  ::close(out[0]);
  if (address_.empty()) throw std::runtime_error("dbus-daemon gave no address");
}

PrivateBus::~PrivateBus() {
  if (daemon_ > 0) {
    ::kill(daemon_, SIGTERM);
    int status = 0;
    ::waitpid(daemon_, &status, 0);
  }
  std::error_code ignored;
  // The error_code form keeps the destructor from throwing if removal fails.
  std::filesystem::remove_all(folder_, ignored);
}

}  // namespace zelkora::test
