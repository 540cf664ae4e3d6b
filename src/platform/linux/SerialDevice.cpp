#include "platform/linux/SerialDevice.h"

#include <fcntl.h>
#include <linux/serial.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/uio.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "platform/linux/CallDeadline.h"
#include "platform/linux/PiecesIo.h"
#include "platform/linux/TermiosSettings.h"

namespace zelkora {

namespace {

// Unix98 pseudo-terminal slaves (/dev/pts/N), the BSD-style pairs, and the multiplexer.
bool pseudoTerminal(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode)) return false;
  const unsigned maj = major(st.st_rdev);
  if (maj >= 136 && maj <= 143) return true;
  if (maj == 2 || maj == 3) return true;
  unsigned ptyNumber = 0;
  return ::ioctl(fd, TIOCGPTN, &ptyNumber) == 0;
}

}  // namespace

bool SerialDevice::isGone(int err) {
  return err == EIO || err == ENXIO || err == ENODEV || err == EBADF;
}

bool SerialDevice::open(const std::string& path) {
  close(0);
  const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  if (!::isatty(fd) || ::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::ioctl(fd, TIOCEXCL) != 0) {
    ::close(fd);
    return false;
  }
  fd_ = fd;
  pty_ = pseudoTerminal(fd);
  TermiosImage found;
  if (TermiosSettings::read(fd, found)) found_ = found;
  startWatching();
  return true;
}

// Closing waits until the output queue and then the transmitter are empty, up to half a
// minute on a line held off. The queue is discarded first, as the port's contract says, but
// a USB serial driver cannot discard its own, and what a UART's FIFO or a USB chip holds
// waits for the line: that wait is cut short by a signal. A pseudo-terminal never waits.
void SerialDevice::close(int waitLimitMs) {
  if (fd_ < 0) return;
  stopWatching();
  setBreak(false);
  suspendOutput(false);
  discardOutput();
  ::tcflush(fd_, TCIFLUSH);
  // The device goes back as it was found: a terminal that served as a port (the user's
  // own /dev/tty among them) gets its echo and line editing back.
  TermiosImage now;
  if (found_ && TermiosSettings::read(fd_, now)) {
    const bool empty = transmitterEmpty().value_or(false);
    TermiosSettings::write(fd_, TermiosSettings::restoring(*found_, now, empty));
  }
  found_.reset();
  ::ioctl(fd_, TIOCNXCL);
  if (pty_) {
    ::close(fd_);
  } else {
    const CallDeadline deadline(waitLimitMs);
    ::close(fd_);
  }
  fd_ = -1;
  pty_ = false;
}

void SerialDevice::startWatching() {
  readWatch_ = loop_.watchFd(fd_, EventLoop::Watch::Read, [this] {
    if (notices_.readable) notices_.readable();
  });
  writeWatch_ = loop_.watchFd(fd_, EventLoop::Watch::Write, [this] {
    if (notices_.writable) notices_.writable();
  });
  loop_.setWatchEnabled(writeWatch_, false);
  if (!pty_ && watcher_.start(fd_)) {
    lineWatch_ =
        loop_.watchFd(watcher_.notifyFd(), EventLoop::Watch::Read, [this] { onLinesChanged(); });
  }
}

void SerialDevice::stopWatching() {
  for (EventLoop::WatchId* id : {&readWatch_, &writeWatch_, &lineWatch_}) {
    if (*id >= 0) loop_.unwatchFd(*id);
    *id = -1;
  }
  // The watcher may still be inside an ioctl on the device: it goes before the device.
  watcher_.stop();
}

void SerialDevice::onLinesChanged() {
  watcher_.acknowledge();
  if (notices_.changed) notices_.changed();
}

void SerialDevice::watchReadable(bool on) {
  if (readWatch_ >= 0) loop_.setWatchEnabled(readWatch_, on);
}

void SerialDevice::watchWritable(bool on) {
  if (writeWatch_ >= 0) loop_.setWatchEnabled(writeWatch_, on);
}

bool SerialDevice::configure(const LineSettings& line, int handshaking) {
  TermiosImage current;
  if (!TermiosSettings::read(fd_, current)) return false;
  const TermiosImage wanted = TermiosSettings::configure(current, line, handshaking);
  if (!TermiosSettings::write(fd_, wanted)) return false;
  if (pty_) return true;
  TermiosImage actual;
  return TermiosSettings::read(fd_, actual) && TermiosSettings::took(wanted, actual);
}

void SerialDevice::setLine(int line, bool on) {
  if (fd_ < 0 || pty_) return;
  ::ioctl(fd_, on ? TIOCMBIS : TIOCMBIC, &line);
}

PortDevice::Probe SerialDevice::modemLines(int& bits) const {
  bits = 0;
  if (fd_ < 0 || pty_) return Probe::Unsupported;
  if (::ioctl(fd_, TIOCMGET, &bits) == 0) return Probe::Ok;
  bits = 0;
  return isGone(errno) ? Probe::Gone : Probe::Unsupported;
}

PortDevice::Probe SerialDevice::counters(LineCounters& out) const {
  if (fd_ < 0 || pty_) return Probe::Unsupported;
  struct serial_icounter_struct ic {};
  if (::ioctl(fd_, TIOCGICOUNT, &ic) != 0) return isGone(errno) ? Probe::Gone : Probe::Unsupported;
  out.cts = ic.cts;
  out.dsr = ic.dsr;
  out.rng = ic.rng;
  out.dcd = ic.dcd;
  out.frame = ic.frame;
  out.overrun = ic.overrun;
  out.parity = ic.parity;
  out.brk = ic.brk;
  out.bufOverrun = ic.buf_overrun;
  return Probe::Ok;
}

int SerialDevice::outputQueue() const {
  if (fd_ < 0 || pty_) return 0;
  int queued = 0;
  if (::ioctl(fd_, TIOCOUTQ, &queued) != 0 || queued < 0) return 0;
  return queued;
}

void SerialDevice::suspendOutput(bool on) {
  if (fd_ >= 0 && !pty_) ::tcflow(fd_, on ? TCOOFF : TCOON);
}

void SerialDevice::resumeInput() {
  if (fd_ >= 0 && !pty_) ::tcflow(fd_, TCION);
}

// Drivers without the line status (USB adapters among them) cannot tell.
std::optional<bool> SerialDevice::transmitterEmpty() const {
  if (fd_ < 0 || pty_) return true;
  unsigned int lsr = 0;
  if (::ioctl(fd_, TIOCSERGETLSR, &lsr) != 0) return std::nullopt;
  return (lsr & TIOCSER_TEMT) != 0;
}

bool SerialDevice::transmitterIdle() const {
  return transmitterEmpty().value_or(true);
}

bool SerialDevice::setBreak(bool on) {
  if (fd_ < 0 || pty_) return true;
  return ::ioctl(fd_, on ? TIOCSBRK : TIOCCBRK) == 0 || !isGone(errno);
}

void SerialDevice::discardOutput() {
  if (fd_ >= 0 && !pty_) ::tcflush(fd_, TCOFLUSH);
}

// In raw mode a read waits for one byte at least, so 0 means a hang-up; a pseudo-terminal
// whose other end has closed answers EIO.
PortDevice::Transfer SerialDevice::read(ByteRing::Pieces room) {
  iovec iov[2];
  const ssize_t n = ::readv(fd_, iov, pieces_io::ToIovec(room, iov));
  if (n > 0) return {Transfer::Status::Moved, static_cast<size_t>(n)};
  if (n < 0 && pieces_io::Transient(errno)) return {Transfer::Status::Again, 0};
  return {Transfer::Status::Gone, 0};
}

PortDevice::Transfer SerialDevice::write(ByteRing::Pieces bytes) {
  iovec iov[2];
  const ssize_t n = ::writev(fd_, iov, pieces_io::ToIovec(bytes, iov));
  if (n >= 0) return {Transfer::Status::Moved, static_cast<size_t>(n)};
  if (pieces_io::Transient(errno)) return {Transfer::Status::Again, 0};
  return {Transfer::Status::Gone, 0};
}

}  // namespace zelkora
