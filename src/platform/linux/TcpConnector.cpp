/*
 * Connects to a host and port without blocking the event thread. connect() first tries the host as
 * a literal address; otherwise a detached thread resolves the name into a shared Resolution and
 * wakes the loop through an eventfd. resolved() passes the address list to tryNext(), which opens
 * a non-blocking socket for each address in turn. It finishes on an immediate connect or waits in
 * onWritable() for writability, moving to the next address on failure. finish() and cancel() both
 * stop the timer, drop watches and the resolution, and bump attempt_, so calls posted for an
 * earlier attempt do nothing.
 */
#include "platform/linux/TcpConnector.h"

#include <netdb.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

namespace zelkora {

namespace {

// One getaddrinfo entry copied by value, so the list outlives freeaddrinfo and can pass between
// threads.
struct Address {
  sockaddr_storage storage{};
  socklen_t length = 0;
  int family = AF_UNSPEC;
};

// getaddrinfo's answer as plain values (or its error text).
std::vector<Address> lookUp(const std::string& host, uint16_t port, int flags, std::string& error) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  // The port is always given as decimal text, so AI_NUMERICSERV keeps the service from being
  // looked up by name.
  hints.ai_flags = flags | AI_NUMERICSERV;
  addrinfo* list = nullptr;
  const int rc = ::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &list);
  std::vector<Address> addresses;
  if (rc != 0) {
    // On failure the list is empty and only the error text is set; callers test emptiness.
    error = ::gai_strerror(rc);
    return addresses;
  }
  for (const addrinfo* a = list; a != nullptr; a = a->ai_next) {
    // An entry whose address would not fit sockaddr_storage is skipped.
    if (a->ai_addrlen > sizeof(sockaddr_storage)) continue;
    Address address;
    std::memcpy(&address.storage, a->ai_addr, a->ai_addrlen);
    address.length = a->ai_addrlen;
    address.family = a->ai_family;
    addresses.push_back(address);
  }
  ::freeaddrinfo(list);
  return addresses;
}

}  // namespace

// Shared by the connector and the worker thread that resolves a name; whichever lets go
// last closes the wake-up descriptor.
struct TcpConnector::Resolution {
  std::mutex mutex;
  std::vector<Address> addresses;
  std::string error;
  int wakeFd = -1;
  ~Resolution() {
    if (wakeFd >= 0) ::close(wakeFd);
  }
};

TcpConnector::TcpConnector(EventLoop& loop) : loop_(loop), timeout_(loop.createTimer()) {
  // The timer is enabled only while an attempt is under way; finish closes any socket in progress
  // because the result's fd is -1.
  timeout_->onTick = [this] { finish({-1, "no connection within the time limit"}); };
}

TcpConnector::~TcpConnector() {
  cancel();
}

void TcpConnector::connect(const std::string& host, uint16_t port, int timeoutMs, Done done) {
  cancel();
  done_ = std::move(done);
  const uint64_t attempt = ++attempt_;
  timeout_->setInterval(timeoutMs);
  timeout_->setEnabled(true);

  auto resolution = std::make_shared<Resolution>();
  // A literal address needs no resolver; its answer still comes through the loop.
  std::string error;
  // AI_NUMERICHOST accepts only a literal address and does no name lookup; an empty answer falls
  // through to the worker thread, and its error text is not used.
  std::vector<Address> literal = lookUp(host, port, AI_NUMERICHOST, error);
  if (!literal.empty()) {
    resolution->addresses = std::move(literal);
    resolution_ = resolution;
    // alive fails if the connector was destroyed, attempt if a newer connect, cancel or finish
    // came in between, and done_ if the attempt already ended.
    const std::weak_ptr<int> alive = alive_;
    loop_.post([this, alive, attempt] {
      if (!alive.expired() && attempt == attempt_ && done_) resolved();
    });
    return;
  }

  resolution->wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (resolution->wakeFd < 0) {
    lastError_ = std::strerror(errno);
    const std::weak_ptr<int> alive = alive_;
    loop_.post([this, alive, attempt] {
      if (!alive.expired() && attempt == attempt_ && done_) finish({-1, lastError_});
    });
    return;
  }
  resolution_ = resolution;
  // The watch is removed by resolved, finish and cancel, and the destructor calls cancel.
  resolvedWatch_ =
      loop_.watchFd(resolution->wakeFd, EventLoop::Watch::Read, [this] { resolved(); });
  // The thread holds its own reference, so after a cancel the Resolution and its eventfd live
  // until the thread's write is done, and the last owner closes the descriptor.
  std::thread([resolution, host, port] {
    std::string why;
    std::vector<Address> found = lookUp(host, port, 0, why);
    {
      const std::lock_guard<std::mutex> lock(resolution->mutex);
      resolution->addresses = std::move(found);
      // The fallback text is reported only if no address connects: with an empty list it is the
      // whole answer; otherwise each failed connect replaces it.
      resolution->error = why.empty() ? "the name has no address" : why;
    }
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(resolution->wakeFd, &one, sizeof one);
  }).detach();
}

void TcpConnector::resolved() {
  if (!resolution_) return;
  // The eventfd is never read, so it would stay readable and fire again; the watch goes first. The
  // literal path has no watch.
  if (resolvedWatch_ >= 0) {
    loop_.unwatchFd(resolvedWatch_);
    resolvedWatch_ = -1;
  }
  {
    // Taking the mutex the worker released orders this read, and the later reads of addresses,
    // after the worker's writes.
    const std::lock_guard<std::mutex> lock(resolution_->mutex);
    lastError_ = resolution_->error;
  }
  nextAddress_ = 0;
  tryNext();
}

void TcpConnector::tryNext() {
  // finish resets resolution_, so each path here returns right after calling it.
  const std::vector<Address>& addresses = resolution_->addresses;
  while (nextAddress_ < addresses.size()) {
    const Address& address = addresses[nextAddress_++];
    fd_ = ::socket(address.family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd_ < 0) {
      lastError_ = std::strerror(errno);
      continue;
    }
    // A non-blocking connect returns 0 when connected at once, or fails with EINPROGRESS while the
    // handshake goes on.
    if (::connect(fd_, reinterpret_cast<const sockaddr*>(&address.storage), address.length) == 0) {
      // Clearing fd_ hands the socket to the caller, so a later closeAttempt cannot close it.
      const int fd = fd_;
      fd_ = -1;
      finish({fd, {}});
      return;
    }
    if (errno == EINPROGRESS) {
      connectWatch_ = loop_.watchFd(fd_, EventLoop::Watch::Write, [this] { onWritable(); });
      return;
    }
    lastError_ = std::strerror(errno);
    closeAttempt();
  }
  finish({-1, lastError_});
}

void TcpConnector::onWritable() {
  int error = 0;
  socklen_t length = sizeof error;
  // If getsockopt itself fails, its errno is treated as the connect's error.
  if (::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &length) != 0) error = errno;
  // Still connecting: the watch stays for a later writability.
  if (error == EINPROGRESS || error == EALREADY) return;
  if (error == 0) {
    loop_.unwatchFd(connectWatch_);
    connectWatch_ = -1;
    const int fd = fd_;
    fd_ = -1;
    finish({fd, {}});
    return;
  }
  lastError_ = std::strerror(error);
  closeAttempt();
  // nextAddress_ was already advanced, so this tries the following address of the same list.
  tryNext();
}

void TcpConnector::closeAttempt() {
  if (connectWatch_ >= 0) {
    loop_.unwatchFd(connectWatch_);
    connectWatch_ = -1;
  }
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

void TcpConnector::finish(Result result) {
  if (result.fd < 0) closeAttempt();
  timeout_->setEnabled(false);
  if (resolvedWatch_ >= 0) {
    loop_.unwatchFd(resolvedWatch_);
    resolvedWatch_ = -1;
  }
  resolution_.reset();
  ++attempt_;
  // done_ is emptied before the call, so busy() is false inside it and the callback may start a
  // new connect.
  Done done = std::move(done_);
  done_ = nullptr;
  if (done) done(std::move(result));
}

void TcpConnector::cancel() {
  closeAttempt();
  timeout_->setEnabled(false);
  if (resolvedWatch_ >= 0) {
    loop_.unwatchFd(resolvedWatch_);
    resolvedWatch_ = -1;
  }
  resolution_.reset();
  done_ = nullptr;
  ++attempt_;
}

}  // namespace zelkora
