#include "platform/linux/LinuxSystemInfo.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>

#include "platform/linux/LinuxIoPorts.h"

namespace zelkora {

bool LinuxSystemInfo::directPortAccessAvailable() {
  return LinuxIoPorts::accessAvailable(root_);
}

namespace {
bool sameFile(const std::string& a, const std::string& b) {
  struct stat sa {
  }, sb{};
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}
}  // namespace

std::string LinuxSystemInfo::executablePath() {
  char buffer[PATH_MAX];
  const ssize_t n = ::readlink((root_ + "/proc/self/exe").c_str(), buffer, sizeof buffer - 1);
  if (n <= 0) return installed_.empty() ? "zelkora" : installed_;
  std::string path(buffer, static_cast<size_t>(n));
  // A file replaced while it runs (a package upgrade) is named with this mark; the name
  // itself is where its successor is.
  static const std::string kDeleted = " (deleted)";
  struct stat st {};
  if (path.size() > kDeleted.size() && path.ends_with(kDeleted) && ::stat(path.c_str(), &st) != 0) {
    path.erase(path.size() - kDeleted.size());
  }
  // Started from the installed program, whatever way led there (a link, the new file of an
  // upgrade): the installed name is the one that stays valid.
  if (!installed_.empty() && (path == installed_ || sameFile(path, installed_))) return installed_;
  return path;
}

std::optional<std::tm> LinuxSystemInfo::fileModificationTime(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  std::tm local{};
  if (::localtime_r(&st.st_mtime, &local) == nullptr) return std::nullopt;
  return local;
}

}  // namespace zelkora
