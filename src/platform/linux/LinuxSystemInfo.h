#pragma once
// Machine facts from /proc, /sys and /dev. `root` prefixes every path (tests point it at
// a fake tree). `installed` is where an installation puts the program (empty: none).

#include <string>

#include "platform/SystemInfo.h"

namespace zelkora {

class LinuxSystemInfo : public SystemInfo {
 public:
  explicit LinuxSystemInfo(std::string root = "", std::string installed = "")
      : root_(std::move(root)), installed_(std::move(installed)) {}
  // The adapter's port access can be had (LinuxIoPorts::accessAvailable).
  bool directPortAccessAvailable() override;
  // The running program's file: the installed name when it is the installed program, and
  // never with the mark of a file replaced while it runs.
  std::string executablePath() override;
  std::optional<std::tm> fileModificationTime(const std::string& path) override;

 private:
  std::string root_;
  std::string installed_;
};

}  // namespace zelkora
