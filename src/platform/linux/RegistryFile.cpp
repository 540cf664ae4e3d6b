/*
 * Keeps the registry in a text file shared with other processes. Each call goes through withStore,
 * or through an update bracketed by beginUpdate and endUpdate. Either way the path is resolved
 * through links and an exclusive flock is taken on a sibling lock file. The content is reloaded
 * when the file's identity has changed, the call runs on the in-memory RegistryTree, and the file
 * is written back only when the tree's revision moved. seen_ holds the identity last read or
 * written and is cleared whenever memory may differ from disk, which forces the next refresh to
 * parse again.
 */
#include "platform/linux/RegistryFile.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/linux/RegistryText.h"

namespace zelkora {

namespace {

// The Windows code closest to a failed system call: refusals are access denials, anything
// else a fault of the kind of operation that failed.
long errorOf(int error, long fault) {
  switch (error) {
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ENOTDIR:
    case EEXIST:
    case ELOOP:
    case ENAMETOOLONG:
    case ETXTBSY:
      return ERROR_ACCESS_DENIED;
    default:
      // Any other errno, such as EIO or ENOSPC, becomes the fault code the caller names for its
      // kind of operation.
      return fault;
  }
}

// Polls a non-blocking flock every 10 ms rather than blocking, so the wait ends near the deadline;
// with waitMs 2000 that is about 200 tries. An interrupted attempt is retried at once, and any
// error other than EWOULDBLOCK fails without waiting.
bool lockWithin(int fd, int waitMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK || std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// Folds seconds and nanoseconds into one count so that timestamps compare as single numbers: 3 s
// and 5 ns give 3000000005.
int64_t nanoseconds(const timespec& t) {
  return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

}  // namespace

std::string RegistryFile::DefaultPath() {
  const char* explicitPath = std::getenv("ZELKORA_REGISTRY");
  if (explicitPath != nullptr && *explicitPath != '\0') return explicitPath;
  std::string config;
  const char* configHome = std::getenv("XDG_CONFIG_HOME");
  // A relative XDG_CONFIG_HOME is invalid and ignored.
  if (configHome != nullptr && *configHome == '/') {
    config = configHome;
  } else {
    const char* home = std::getenv("HOME");
    // Without a usable HOME the password database supplies the home folder; if that fails too,
    // home is empty and the result is /.config/zelkora/registry.reg.
    if (home == nullptr || *home == '\0') {
      const passwd* user = ::getpwuid(::getuid());
      home = user != nullptr ? user->pw_dir : "";
    }
    config = std::string(home) + "/.config";
  }
  return config + "/zelkora/registry.reg";
}

RegistryFile::RegistryFile(std::string path, int lockWaitMs)
    : path_(std::move(path)), lockWaitMs_(lockWaitMs) {}

std::string RegistryFile::targetPath() const {
  std::string target;
  // Falls back to the path as given when the links cannot be followed, so lockPath and backupPath
  // still answer.
  return DurableFile::FollowLinks(path_, target) == 0 ? target : path_;
}

RegistryFile::Identity RegistryFile::IdentityOf(int fd) {
  struct stat st {};
  // A failed fstat yields the default Identity, with exists false, the same as a missing file.
  if (::fstat(fd, &st) != 0) return {};
  return {true, st.st_dev, st.st_ino, st.st_size, nanoseconds(st.st_mtim), nanoseconds(st.st_ctim)};
}

long RegistryFile::fail(long code, const std::string& what, const std::string& reason) {
  failure_ = what + ": " + reason;
  return code;
}

long RegistryFile::fail(long code, const std::string& what, int error) {
  return fail(code, what, std::generic_category().message(error));
}

long RegistryFile::takeLock(bool create) {
  const std::string lockFile = target_ + ".lock";
  lock_.reset(::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666));
  // When only reading, a failure other than a missing folder retries read-only, since flock takes
  // an exclusive lock on a read-only descriptor too.
  if (lock_.get() < 0 && !create && errno != ENOENT) {
    lock_.reset(::open(lockFile.c_str(), O_RDONLY | O_CLOEXEC));
  }
  if (lock_.get() < 0) {
    // No folder (or none to write in) and so no file yet: nobody to share it with.
    if (!create && errno == ENOENT) return ERROR_SUCCESS;
    return fail(errorOf(errno, ERROR_ACCESS_DENIED), lockFile, errno);
  }
  // On timeout the descriptor is dropped, so no open lock file lingers without its lock.
  if (!lockWithin(lock_.get(), lockWaitMs_)) {
    lock_.reset();
    return fail(ERROR_ACCESS_DENIED, lockFile,
                "занят другим процессом дольше " + std::to_string(lockWaitMs_) + " мс");
  }
  return ERROR_SUCCESS;
}

long RegistryFile::begin() {
  if (const int error = DurableFile::FollowLinks(path_, target_); error != 0) {
    return fail(errorOf(error, ERROR_READ_FAULT), path_, error);
  }
  struct stat st {};
  // A missing target is accepted here and reads as an empty store; one that exists but is not a
  // regular file is refused before any lock file is made.
  if (::stat(target_.c_str(), &st) != 0) {
    if (errno != ENOENT) return fail(errorOf(errno, ERROR_READ_FAULT), target_, errno);
  } else if (!S_ISREG(st.st_mode)) {
    return fail(ERROR_ACCESS_DENIED, target_, "это не обычный файл");
  }
  if (const long rc = takeLock(false); rc != ERROR_SUCCESS) return rc;
  return refresh();
}

long RegistryFile::refresh() {
  // Non-blocking, so that a pipe put in the file's place cannot hold the call.
  DurableFile::Descriptor in(::open(target_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (in.get() < 0 && errno != ENOENT)
    return fail(errorOf(errno, ERROR_READ_FAULT), target_, errno);
  const Identity now = in.get() >= 0 ? IdentityOf(in.get()) : Identity{};
  // Equal device, inode, size and both timestamps mean the file is as last read or written, so
  // memory is kept; an empty seen_ never matches.
  if (seen_ == now) return ERROR_SUCCESS;
  // Cleared before parsing, so a failure below makes the next call read again.
  seen_.reset();
  RegistryText::Parsed parsed;
  if (now.exists) {
    struct stat st {};
    // The open descriptor is checked rather than the path, because the file may have been replaced
    // between the stat in begin() and this open.
    if (::fstat(in.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
      return fail(ERROR_ACCESS_DENIED, target_, "это не обычный файл");
    }
    std::string text;
    if (const int error = DurableFile::ReadAll(in.get(), text); error != 0) {
      return fail(errorOf(error, ERROR_READ_FAULT), target_, error);
    }
    parsed = RegistryText::Parse(std::move(text));
  }
  tree_.setLayout(std::move(parsed.layout));
  keptVerbatim_ = parsed.keptVerbatim;
  converted_ = parsed.converted;
  // Marks the fresh content as stored, so store() writes nothing until the tree's revision moves.
  storedRevision_ = tree_.revision();
  seen_ = now;
  return ERROR_SUCCESS;
}

long RegistryFile::store() {
  if (tree_.revision() == storedRevision_) return ERROR_SUCCESS;
  // Whatever fails below, the content in memory is no longer the file's.
  const bool existed = seen_ && seen_->exists;
  seen_.reset();
  // No lock here means begin() found no folder for it: the folder is made and the lock created
  // before anything is written.
  if (lock_.get() < 0) {
    const std::string folder = DurableFile::FolderOf(target_);
    if (const int error = DurableFile::MakeFolders(folder); error != 0) {
      return fail(errorOf(error, ERROR_WRITE_FAULT), folder, error);
    }
    if (const long rc = takeLock(true); rc != ERROR_SUCCESS) return rc;
  }
  std::optional<mode_t> mode;
  if (existed) {
    struct stat st {};
    if (::stat(target_.c_str(), &st) != 0) {
      return fail(errorOf(errno, ERROR_WRITE_FAULT), target_, errno);
    }
    // A file without write permission is left alone, whoever runs the program: replacing
    // it by rename would otherwise succeed even for a read-only file.
    if ((st.st_mode & 0222) == 0 || ::access(target_.c_str(), W_OK) != 0) {
      return fail(ERROR_ACCESS_DENIED, target_, "файл только для чтения");
    }
    // Keeps all permission bits, setuid, setgid and sticky included, for the rewritten file.
    mode = st.st_mode & 07777;
    const std::string backup = target_ + ".bak";
    // The copy is made only once: an existing backup from an earlier rewrite is never replaced.
    if ((keptVerbatim_ || converted_) && ::access(backup.c_str(), F_OK) != 0) {
      // The file is still as it was read: the lock keeps other writers out.
      std::string original;
      DurableFile::Descriptor in(::open(target_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
      int error = in.get() < 0 ? errno : DurableFile::ReadAll(in.get(), original);
      if (error == 0) error = DurableFile::Write(backup, original, mode, false);
      if (error != 0) return fail(errorOf(error, ERROR_WRITE_FAULT), backup, error);
    }
  }
  const std::string text = RegistryText::Format(tree_.layout());
  if (const int error = DurableFile::Write(target_, text, mode, true); error != 0) {
    return fail(errorOf(error, ERROR_WRITE_FAULT), target_, error);
  }
  // Records the new file's identity so the next refresh does not parse this process's own write
  // again; if the open fails, seen_ stays empty and the next call rereads.
  DurableFile::Descriptor written(::open(target_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (written.get() >= 0) seen_ = IdentityOf(written.get());
  storedRevision_ = tree_.revision();
  // The file now holds this program's own format, so a later rewrite no longer counts as a
  // conversion for the backup.
  converted_ = false;
  return ERROR_SUCCESS;
}

template <typename Call>
long RegistryFile::withStore(Call call) {
  // Inside an update the call runs on the content begin() loaded, or every call returns the
  // update's first error; outside one, each call does its own begin, call and store.
  if (inUpdate_) return updateError_ != ERROR_SUCCESS ? updateError_ : call();
  long rc = begin();
  if (rc == ERROR_SUCCESS) {
    rc = call();
    if (rc == ERROR_SUCCESS) {
      rc = store();
    } else if (tree_.revision() != storedRevision_) {
      // A failing call that still changed the tree leaves memory different from disk, so the next
      // call rereads the file and the unstored change is lost.
      seen_.reset();
    }
  }
  lock_.reset();
  return rc;
}

// Updates do not nest: a second beginUpdate does nothing. When begin() fails the lock is dropped,
// yet the update still opens so that every call and endUpdate report that error.
void RegistryFile::beginUpdate() {
  if (inUpdate_) return;
  updateError_ = begin();
  if (updateError_ != ERROR_SUCCESS) lock_.reset();
  inUpdate_ = true;
}

long RegistryFile::endUpdate() {
  if (!inUpdate_) return ERROR_SUCCESS;
  inUpdate_ = false;
  const long rc = updateError_ != ERROR_SUCCESS ? updateError_ : store();
  lock_.reset();
  return rc;
}

long RegistryFile::RegOpenKeyA(HKEY key, const std::string& subKey, HKEY* result) {
  return withStore([&] { return tree_.RegOpenKeyA(key, subKey, result); });
}

long RegistryFile::RegCreateKeyA(HKEY key, const std::string& subKey, HKEY* result) {
  if (result == nullptr) return ERROR_INVALID_PARAMETER;
  HKEY opened = 0;
  const long rc = withStore([&] { return tree_.RegCreateKeyA(key, subKey, &opened); });
  if (rc != ERROR_SUCCESS) {
    // The key was made in memory only; the handle to it must not outlive the failure.
    if (opened != 0) tree_.RegCloseKey(opened);
    return rc;
  }
  *result = opened;
  return ERROR_SUCCESS;
}

long RegistryFile::RegCloseKey(HKEY key) {
  return tree_.RegCloseKey(key);
}

long RegistryFile::RegQueryValueExA(HKEY key, const std::string& valueName, uint32_t* type,
                                    uint8_t* data, uint32_t* dataSize) {
  // Even a query goes through withStore so that it sees the file's latest content; store() then
  // writes nothing unless the revision moved.
  return withStore([&] { return tree_.RegQueryValueExA(key, valueName, type, data, dataSize); });
}

long RegistryFile::RegSetValueExA(HKEY key, const std::string& valueName, uint32_t type,
                                  const uint8_t* data, uint32_t dataSize) {
  return withStore([&] { return tree_.RegSetValueExA(key, valueName, type, data, dataSize); });
}

}  // namespace zelkora
