#pragma once
// The registry on Linux: one text file in the registry export format (see RegistryText).
//
// The content is kept in memory and read again when a call or an update begins and the
// file has changed since it was last read or written: another process or the operator may
// have changed it. A call that changes the content writes the file back at once; inside an
// update (beginUpdate ... endUpdate) the file is read once at the start and written once
// at the end. Both happen under an exclusive lock on "<file>.lock" beside it (the data
// file itself is replaced, so it cannot carry the lock); another holder is waited for a
// bounded time. Writing never loses data: a complete new file is written beside the old
// one, flushed to disk and renamed over it; a new file gets 0666 less the umask, a
// rewritten one keeps its mode. Before the first rewrite of a file holding lines the
// reader does not understand, or of a file in another form (an export of the other
// system), the original is copied to "<file>.bak", which is never overwritten.
//
// The path may lead through symbolic links (a dotfiles folder): the file they name is read
// and replaced in its own folder, with its lock and copy beside it, and the links stay. A
// path that leads to anything but a regular file is refused, and nothing is made for it.
//
// A missing file is an empty store (the always-present keys exist); its folder is made
// when a key or value is written. Failures are returned as error codes, told in words by
// failureReason(), and leave the file as it was: ERROR_ACCESS_DENIED when the file, its
// folder or its lock cannot be used, ERROR_READ_FAULT / ERROR_WRITE_FAULT when reading or
// writing breaks off. A file that cannot be read fails every call except RegCloseKey,
// which only releases the handle.

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>

#include "platform/Registry.h"
#include "platform/RegistryTree.h"
#include "platform/linux/DurableFile.h"

namespace zelkora {

class RegistryFile : public Registry {
 public:
  // $ZELKORA_REGISTRY when set, else ${XDG_CONFIG_HOME:-$HOME/.config}/zelkora/registry.reg.
  static std::string DefaultPath();

  // `lockWaitMs`: how long a call or update waits for another holder of the lock.
  explicit RegistryFile(std::string path = DefaultPath(), int lockWaitMs = 2000);

  long RegOpenKeyA(HKEY key, const std::string& subKey, HKEY* result) override;
  long RegCreateKeyA(HKEY key, const std::string& subKey, HKEY* result) override;
  long RegCloseKey(HKEY key) override;
  long RegQueryValueExA(HKEY key, const std::string& valueName, uint32_t* type, uint8_t* data,
                        uint32_t* dataSize) override;
  long RegSetValueExA(HKEY key, const std::string& valueName, uint32_t type, const uint8_t* data,
                      uint32_t dataSize) override;
  void beginUpdate() override;
  long endUpdate() override;
  std::string failureReason() const override { return failure_; }

  const std::string& path() const { return path_; }
  // The file the path leads to through symbolic links; the lock and the copy lie beside it.
  std::string targetPath() const;
  std::string lockPath() const { return targetPath() + ".lock"; }
  std::string backupPath() const { return targetPath() + ".bak"; }

 private:
  // What tells one state of a file from another.
  struct Identity {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    int64_t modified = 0, changed = 0;  // ns
    bool operator==(const Identity&) const = default;
  };
  static Identity IdentityOf(int fd);

  template <typename Call>
  long withStore(Call call);
  // Finds the file, takes the lock and brings the content in memory up to date.
  long begin();
  long refresh();
  // Writes the content when it changed since it was read; the lock is taken first when
  // there was no folder for it at the start.
  long store();
  long takeLock(bool create);
  long fail(long code, const std::string& what, const std::string& reason);
  long fail(long code, const std::string& what, int error);

  std::string path_;
  int lockWaitMs_;
  RegistryTree tree_;
  std::string target_;
  DurableFile::Descriptor lock_;
  // The file as last read or written, while the content in memory is the file's.
  std::optional<Identity> seen_;
  uint64_t storedRevision_ = 0;
  bool keptVerbatim_ = false;
  bool converted_ = false;
  bool inUpdate_ = false;
  long updateError_ = ERROR_SUCCESS;
  std::string failure_;
};

}  // namespace zelkora
