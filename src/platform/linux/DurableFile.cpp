#include "platform/linux/DurableFile.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <vector>

namespace zelkora {

namespace {

constexpr int MaxLinks = 40;  // the kernel's own limit

int writeAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t put = ::write(fd, text.data(), text.size());
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) return errno;
    text.remove_prefix(static_cast<size_t>(put));
  }
  return 0;
}

// A name beside `target` that nothing has yet, opened for writing.
int createBeside(const std::string& target, mode_t mode, std::string& name) {
  static constexpr char Letters[] =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  for (int attempt = 0; attempt < 100; ++attempt) {
    unsigned char random[6] = {};
    if (::getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) {
      for (size_t i = 0; i < sizeof random; ++i) {
        random[i] = static_cast<unsigned char>(::getpid() + attempt * 7 + static_cast<int>(i));
      }
    }
    name = target + ".";
    for (unsigned char r : random) name += Letters[r % (sizeof Letters - 1)];
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

}  // namespace

void DurableFile::Descriptor::reset(int fd) {
  if (fd_ >= 0) ::close(fd_);
  fd_ = fd;
}

int DurableFile::Descriptor::close() {
  if (fd_ < 0) return 0;
  const int rc = ::close(fd_);
  fd_ = -1;
  return rc == 0 ? 0 : errno;
}

int DurableFile::FollowLinks(const std::string& path, std::string& target) {
  target = path;
  for (int hops = 0;; ++hops) {
    struct stat st {};
    if (::lstat(target.c_str(), &st) != 0) return errno == ENOENT ? 0 : errno;
    if (!S_ISLNK(st.st_mode)) return 0;
    if (hops == MaxLinks) return ELOOP;
    std::vector<char> text(std::max<size_t>(static_cast<size_t>(st.st_size), PATH_MAX) + 1);
    const ssize_t length = ::readlink(target.c_str(), text.data(), text.size());
    if (length < 0) return errno;
    if (static_cast<size_t>(length) == text.size()) return ENAMETOOLONG;
    const std::string named(text.data(), static_cast<size_t>(length));
    if (named.empty()) return ENOENT;
    target = named.front() == '/' ? named : FolderOf(target) + "/" + named;
  }
}

std::string DurableFile::FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

int DurableFile::MakeFolders(const std::string& folder) {
  for (size_t i = 1; i <= folder.size(); ++i) {
    if (i < folder.size() && folder[i] != '/') continue;
    const std::string part = folder.substr(0, i);
    struct stat st {};
    if (::stat(part.c_str(), &st) == 0) {
      if (!S_ISDIR(st.st_mode)) return ENOTDIR;
    } else if (::mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) {
      return errno;
    }
  }
  return 0;
}

int DurableFile::ReadAll(int fd, std::string& text) {
  struct stat st {};
  if (::fstat(fd, &st) == 0 && st.st_size > 0) text.reserve(static_cast<size_t>(st.st_size));
  char buffer[65536];
  while (true) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return errno;
    if (got == 0) return 0;
    text.append(buffer, static_cast<size_t>(got));
  }
}

int DurableFile::Write(const std::string& target, std::string_view text, std::optional<mode_t> mode,
                       bool replace) {
  std::string temp;
  Descriptor out(createBeside(target, mode ? (*mode & 0777) : 0666, temp));
  if (out.get() < 0) return errno;
  int error = writeAll(out.get(), text);
  // The umask took its part at the creation; an exact mode is set as it is.
  if (error == 0 && mode && ::fchmod(out.get(), *mode) != 0) error = errno;
  if (error == 0 && ::fsync(out.get()) != 0) error = errno;
  if (const int closed = out.close(); error == 0) error = closed;
  if (error == 0) {
    const bool moved = replace ? ::rename(temp.c_str(), target.c_str()) == 0
                               : (::link(temp.c_str(), target.c_str()) == 0 || errno == EEXIST);
    if (!moved) error = errno;
  }
  if (error != 0 || !replace) ::unlink(temp.c_str());
  if (error != 0) return error;
  // The rename itself must reach the disk too.
  Descriptor folder(::open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.get() >= 0) ::fsync(folder.get());
  return 0;
}

}  // namespace zelkora
