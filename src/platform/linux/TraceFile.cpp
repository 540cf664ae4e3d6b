#include "platform/linux/TraceFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>

namespace zelkora {

namespace {

std::string folderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// Whether someone other than this user may create or replace entries in `folder`.
bool writableByOthers(const std::string& folder) {
  struct stat st {};
  if (::stat(folder.c_str(), &st) != 0) return true;  // cannot tell: be careful
  if (st.st_mode & S_IWOTH) return true;
  if ((st.st_mode & S_IWGRP) && st.st_gid != ::getegid()) return true;
  // A folder of another user (root aside) is that user's to plant links in.
  return st.st_uid != ::geteuid() && st.st_uid != 0;
}

}  // namespace

TraceFile::TraceFile(std::string path, uint64_t limit) : path_(std::move(path)), limit_(limit) {}

TraceFile::~TraceFile() {
  close();
}

void TraceFile::fail(const std::string& what, int error) {
  error_ = what + ": " + std::strerror(error);
}

bool TraceFile::open() {
  close();
  const bool shared = writableByOthers(folderOf(path_));
  int flags = O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  if (shared) flags |= O_NOFOLLOW;
  const int fd = ::open(path_.c_str(), flags, 0666);
  if (fd < 0) {
    fail(path_, errno);
    return false;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    fail(path_, errno);
    ::close(fd);
    return false;
  }
  if (shared && S_ISREG(st.st_mode) && (st.st_uid != ::geteuid() || st.st_nlink != 1)) {
    ::close(fd);
    error_ = path_ + ": не файл этого пользователя в общей папке";
    return false;
  }
  // Writes block as writes to a file do; only the open of a FIFO without a reader had to
  // be kept from hanging.
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  fd_ = fd;
  regular_ = S_ISREG(st.st_mode);
  size_ = regular_ ? static_cast<uint64_t>(st.st_size) : 0;
  error_.clear();
  return true;
}

void TraceFile::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

bool TraceFile::rotate() {
  const std::string old = path_ + ".1";
  close();
  // rename() replaces FILE.1 itself, never what a link there points to.
  if (::rename(path_.c_str(), old.c_str()) != 0) {
    fail(old, errno);
    return false;
  }
  return open();
}

size_t TraceFile::write(const char* data, size_t size) {
  size_t done = 0;
  while (done < size) {
    if (fd_ < 0 && !open()) return done;
    // The lines that still fit go into this file; the rest start the next one.
    size_t end = size;
    if (regular_ && size_ + (size - done) > limit_) {
      const size_t room = limit_ > size_ ? static_cast<size_t>(limit_ - size_) : 0;
      const std::string_view rest(data + done, std::min(room, size - done));
      const size_t lastLine = rest.rfind('\n');
      if (lastLine == std::string_view::npos) {
        // Not even one line fits: a fresh file takes it (a line longer than the limit
        // is written whole).
        if (size_ > 0) {
          if (!rotate()) return done;
          continue;
        }
      } else {
        end = done + lastLine + 1;
      }
    }
    if (!writeAll(data + done, end - done, done)) return done;
  }
  return done;
}

bool TraceFile::writeAll(const char* data, size_t size, size_t& done) {
  size_t written = 0;
  while (written < size) {
    const ssize_t n = ::write(fd_, data + written, size - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      fail(path_, n < 0 ? errno : ENOSPC);
      break;
    }
    written += static_cast<size_t>(n);
  }
  size_ += written;
  done += written;
  return written == size;
}

}  // namespace zelkora
