#pragma once
// A fresh folder for a settings file, and short ways to put and get values through any
// registry, for the tests of the registry file.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/Registry.h"
#include "support/TempDir.h"

namespace zelkora::test {

namespace fs = std::filesystem;

inline constexpr const char* SettingsKey = "SOFTWARE\\Devodovazar\\Zelkora";
inline constexpr const char* RunKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";

// The data of a REG_SZ: the text and one NUL.
inline std::vector<uint8_t> textData(const std::string& text) {
  std::vector<uint8_t> data(text.begin(), text.end());
  data.push_back(0);
  return data;
}

// The names of the entries of `folder`, sorted.
inline std::vector<std::string> folderEntries(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

class RegistryFileFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    root = temp.path();
    folder = root / "config" / "zelkora";
    file = folder / "registry.reg";
  }

  // Creates the key, writes one value, closes the key; the first failing call's code.
  static long put(Registry& registry, const std::string& path, const std::string& name,
                  uint32_t type, const std::vector<uint8_t>& data) {
    HKEY key = 0;
    if (long rc = registry.RegCreateKeyA(HKEY_LOCAL_MACHINE, path, &key); rc != ERROR_SUCCESS) {
      return rc;
    }
    const long rc =
        registry.RegSetValueExA(key, name, type, data.data(), static_cast<uint32_t>(data.size()));
    registry.RegCloseKey(key);
    return rc;
  }
  static long putDword(Registry& registry, const std::string& name, uint32_t value) {
    return put(registry, SettingsKey, name, REG_DWORD,
               {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)});
  }
  // The value's type and bytes, or nothing when it cannot be read.
  static std::optional<std::pair<uint32_t, std::vector<uint8_t>>> get(Registry& registry,
                                                                      const std::string& path,
                                                                      const std::string& name) {
    HKEY key = 0;
    if (registry.RegOpenKeyA(HKEY_LOCAL_MACHINE, path, &key) != ERROR_SUCCESS) return std::nullopt;
    uint32_t type = 0;
    std::vector<uint8_t> data(4096);
    auto size = static_cast<uint32_t>(data.size());
    const long rc = registry.RegQueryValueExA(key, name, &type, data.data(), &size);
    registry.RegCloseKey(key);
    if (rc != ERROR_SUCCESS) return std::nullopt;
    data.resize(size);
    return std::make_pair(type, data);
  }

  TempDir temp;
  fs::path root, folder, file;
};

}  // namespace zelkora::test
