/*
 * Wraps a non-blocking TCP socket for the network port. connect hands the address to a
 * TcpConnector, whose callback installs and tunes the socket before reporting the outcome. Reads
 * and writes move bytes between ByteRing pieces and the socket with scatter/gather calls, and map
 * each result to Moved, a transient retry or Gone. Readiness reaches the owner through event-loop
 * watches, whose enabled state is cached in reading_ and writing_.
 */
#include "platform/linux/SocketStream.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>

#include "platform/linux/PiecesIo.h"

namespace zelkora {

namespace {

void setOption(int fd, int level, int name, int value) {
  ::setsockopt(fd, level, name, &value, sizeof value);
}

}  // namespace

void SocketStream::connect(const std::string& host, uint16_t port, int timeoutMs,
                           std::function<void(bool connected)> done) {
  // Closing first abandons any pending attempt and releases an earlier socket before a new
  // connection is sought.
  close();
  connector_.connect(host, port, timeoutMs,
                     [this, done = std::move(done)](TcpConnector::Result result) {
                       // The socket is installed before done runs, so the callback can already
                       // read and write.
                       if (result.fd >= 0) connected(result.fd);
                       if (done) done(result.fd >= 0);
                     });
}

void SocketStream::connected(int fd) {
  fd_ = fd;
  setOption(fd_, IPPROTO_TCP, TCP_NODELAY, 1);
  setOption(fd_, SOL_SOCKET, SO_SNDBUF, SendBuffer);
  setOption(fd_, SOL_SOCKET, SO_KEEPALIVE, 1);
  setOption(fd_, IPPROTO_TCP, TCP_KEEPIDLE, KeepIdleS);
  setOption(fd_, IPPROTO_TCP, TCP_KEEPINTVL, KeepIntervalS);
  setOption(fd_, IPPROTO_TCP, TCP_KEEPCNT, KeepCount);
  readWatch_ = loop_.watchFd(fd_, EventLoop::Watch::Read, [this] {
    if (notices_.readable) notices_.readable();
  });
  reading_ = true;
  writeWatch_ = loop_.watchFd(fd_, EventLoop::Watch::Write, [this] {
    if (notices_.writable) notices_.writable();
  });
  // writing_ is set to true first so that watchWritable(false) gets past its no-change guard and
  // really disables the write watch; writes are watched only when asked for.
  writing_ = true;
  watchWritable(false);
}

void SocketStream::close() {
  // The connector is cancelled first, so that a pending attempt is abandoned along with the
  // socket.
  connector_.cancel();
  for (EventLoop::WatchId* id : {&readWatch_, &writeWatch_}) {
    if (*id >= 0) loop_.unwatchFd(*id);
    *id = -1;
  }
  reading_ = writing_ = false;
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

NetStream::Transfer SocketStream::read(ByteRing::Pieces room) {
  if (fd_ < 0) return {Transfer::Status::Gone, 0};
  iovec iov[2];
  const ssize_t n = ::readv(fd_, iov, pieces_io::ToIovec(room, iov));
  if (n > 0) return {Transfer::Status::Moved, static_cast<size_t>(n)};
  // A transient errno returns a default Transfer; a read of 0 bytes means the peer ended the
  // stream and falls through to Gone.
  if (n < 0 && pieces_io::Transient(errno)) return {};
  return {Transfer::Status::Gone, 0};  // end of stream, reset, or a broken connection
}

NetStream::Transfer SocketStream::write(ByteRing::Pieces bytes) {
  if (fd_ < 0) return {Transfer::Status::Gone, 0};
  iovec iov[2];
  msghdr message{};
  message.msg_iov = iov;
  message.msg_iovlen = static_cast<size_t>(pieces_io::ToIovec(bytes, iov));
  // MSG_DONTWAIT keeps this send from blocking, and MSG_NOSIGNAL turns a broken connection into an
  // errno instead of a SIGPIPE.
  const ssize_t n = ::sendmsg(fd_, &message, MSG_NOSIGNAL | MSG_DONTWAIT);
  if (n >= 0) return {Transfer::Status::Moved, static_cast<size_t>(n)};
  if (pieces_io::Transient(errno)) return {};
  return {Transfer::Status::Gone, 0};
}

void SocketStream::watchReadable(bool on) {
  // The cached state skips the loop call when nothing changes, and a stream without a watch
  // ignores the request.
  if (readWatch_ < 0 || reading_ == on) return;
  loop_.setWatchEnabled(readWatch_, on);
  reading_ = on;
}

void SocketStream::watchWritable(bool on) {
  if (writeWatch_ < 0 || writing_ == on) return;
  loop_.setWatchEnabled(writeWatch_, on);
  writing_ = on;
}

}  // namespace zelkora
