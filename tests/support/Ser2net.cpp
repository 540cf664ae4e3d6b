#include "support/Ser2net.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

extern char** environ;

namespace zelkora::test {

namespace {

constexpr const char* Program = "/usr/sbin/ser2net";

// A port of the loopback address nobody listens on now.
uint16_t FreePort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    if (fd >= 0) ::close(fd);
    throw std::runtime_error("no free port");
  }
  ::close(fd);
  return ntohs(address.sin_port);
}

}  // namespace

bool Ser2net::Installed() {
  return ::access(Program, X_OK) == 0;
}

Ser2net::Ser2net(const TempDir& dir, Accepter accepter) : accepter_(accepter), port_(FreePort()) {
  config_ = dir.file("ser2net-" + std::to_string(port_) + ".yaml");
  log_ = config_ + ".log";
}

Ser2net::~Ser2net() {
  stop();
}

std::string Ser2net::address() const {
  return std::string(accepter_ == Accepter::Rfc2217 ? "rfc2217" : "tcp") +
         "://127.0.0.1:" + std::to_string(port_);
}

bool Ser2net::start(const std::string& device, std::chrono::milliseconds timeout) {
  if (running()) return true;
  const std::string kind = accepter_ == Accepter::Rfc2217 ? "telnet(rfc2217),tcp" : "tcp";
  std::ostringstream yaml;
  yaml << "%YAML 1.1\n---\n"
       << "connection: &zelkora\n"
       << "  accepter: " << kind << ",127.0.0.1," << port_ << "\n"
       << "  enable: on\n"
       << "  options:\n"
       << "    kickolduser: true\n"
       << "  connector: serialdev," << device << ",9600n81,local\n";
  WriteFile(config_, yaml.str());
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, log_.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  const std::string pidFile = config_ + ".pid";
  std::vector<std::string> args = {Program, "-n", "-u", "-c", config_, "-P", pidFile};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const int rc = ::posix_spawn(&pid_, Program, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    pid_ = -1;
    return false;
  }
  return WaitFor([this] { return listening(); }, timeout);
}

void Ser2net::stop() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGTERM);
  int status = 0;
  const bool ended =
      WaitFor([&] { return ::waitpid(pid_, &status, WNOHANG) == pid_; }, std::chrono::seconds(5));
  if (!ended) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, &status, 0);
  }
  pid_ = -1;
}

// A listening socket on the port, as the kernel lists it; looking costs ser2net nothing
// (a probe connection would make it open the device).
bool Ser2net::listening() const {
  std::ifstream table("/proc/net/tcp");
  std::string line;
  char wanted[32];
  std::snprintf(wanted, sizeof wanted, "0100007F:%04X", port_);
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string slot, local, remote, state;
    fields >> slot >> local >> remote >> state;
    if (local == wanted && state == "0A") return true;
  }
  return false;
}

}  // namespace zelkora::test
