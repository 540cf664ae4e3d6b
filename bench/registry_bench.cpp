// Benchmark: loading and saving the settings through the registry file, for settings files
// of about 1 KB, 1 MB and 50 MB (the settings key plus foreign values and keys), side by
// side with a plain copy of a file of the same size in the same run.
//
//   registry_bench [--folder DIR] [--sizes 1024,1048576,52428800] [--repeat N]
//
// load: one update that opens the settings key, reads the 40 settings values and closes it,
//       in a fresh store (so the file is read and parsed each time);
// save: one update that writes the 40 values (one of them changed) and the autorun value;
// read: the peer of load, reading the whole file into memory;
// copy: the peer of save, writing the whole file anew beside the old one, flushing it to
//       disk and renaming it over the old one.
// Each figure is the median of the repeats, load and save taking turns with their peers.
// Saving with a write per value (no update, as before updates existed) is measured once
// per size up to 1 MB, for comparison.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/linux/DurableFile.h"
#include "platform/linux/RegistryFile.h"

namespace zelkora::bench {
namespace {

using Clock = std::chrono::steady_clock;

const char* const kSettingsKey = "SOFTWARE\\Devodovazar\\Zelkora";
const char* const kRunKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
// Stand-ins for the 40 settings values, read and written as the program does.
constexpr int kSettings = 40;
std::string SettingName(int n) {
  return "Setting " + std::to_string(n);
}

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "registry_bench: %s\n", what.c_str());
  std::exit(1);
}

// A settings file of about `size` bytes: the settings, then foreign values in the settings
// key and foreign keys, half of the rest each.
std::string SettingsFile(size_t size) {
  std::ostringstream text;
  text << "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\" << kSettingsKey << "]\n";
  for (int n = 0; n < kSettings; ++n) text << "\"" << SettingName(n) << "\"=dword:00000001\n";
  const size_t settings = static_cast<size_t>(text.tellp());
  const size_t half = size > settings ? settings + (size - settings) / 2 : settings;
  for (int i = 0; static_cast<size_t>(text.tellp()) < half; ++i) {
    text << "\"Foreign value " << i << "\"=\"some text of an other program\"\n";
  }
  for (int i = 0; static_cast<size_t>(text.tellp()) < size; ++i) {
    text << "\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Foreign\\Key " << i
         << "]\n\"Value\"=dword:" << std::hex << 0x10000000 + i << std::dec << "\n";
  }
  return text.str();
}

void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

double Seconds(const std::function<void()>& run) {
  const auto start = Clock::now();
  run();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

uint32_t Dword(Registry& registry, HKEY key, const std::string& name) {
  uint8_t data[4] = {};
  uint32_t size = sizeof data;
  uint32_t type = 0;
  if (registry.RegQueryValueExA(key, name, &type, data, &size) != ERROR_SUCCESS ||
      type != REG_DWORD) {
    Fail("cannot read " + name);
  }
  return data[0] | data[1] << 8 | data[2] << 16 | uint32_t{data[3]} << 24;
}

void Load(RegistryFile& registry) {
  registry.beginUpdate();
  HKEY key = 0;
  if (registry.RegOpenKeyA(HKEY_LOCAL_MACHINE, kSettingsKey, &key) != ERROR_SUCCESS) {
    Fail("cannot open the settings key");
  }
  for (int n = 0; n < kSettings; ++n) Dword(registry, key, SettingName(n));
  registry.RegCloseKey(key);
  if (registry.endUpdate() != ERROR_SUCCESS) Fail("load: " + registry.failureReason());
}

// Writes every settings value, `round` into the first one, and the autorun value.
void Save(RegistryFile& registry, uint32_t round, bool asUpdate) {
  if (asUpdate) registry.beginUpdate();
  HKEY key = 0;
  if (registry.RegOpenKeyA(HKEY_LOCAL_MACHINE, kSettingsKey, &key) != ERROR_SUCCESS) {
    Fail("cannot open the settings key");
  }
  for (int n = 0; n < kSettings; ++n) {
    const uint32_t value = n == 0 ? round : 1;
    const uint8_t data[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                             static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
    if (registry.RegSetValueExA(key, SettingName(n), REG_DWORD, data, 4) != ERROR_SUCCESS) {
      Fail("save: " + registry.failureReason());
    }
  }
  registry.RegCloseKey(key);
  HKEY run = 0;
  registry.RegOpenKeyA(HKEY_LOCAL_MACHINE, kRunKey, &run);
  const uint8_t empty[1] = {0};
  registry.RegSetValueExA(run, "Zelkora", REG_SZ, empty, 1);
  registry.RegCloseKey(run);
  if (asUpdate && registry.endUpdate() != ERROR_SUCCESS) {
    Fail("save: " + registry.failureReason());
  }
}

std::string ReadWhole(const std::string& path) {
  DurableFile::Descriptor in(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  std::string text;
  if (in.get() < 0 || DurableFile::ReadAll(in.get(), text) != 0) Fail("cannot read " + path);
  return text;
}

std::string SizeText(size_t bytes) {
  char text[32];
  if (bytes >= 1024 * 1024) {
    std::snprintf(text, sizeof text, "%.0f MB", static_cast<double>(bytes) / (1024 * 1024));
  } else {
    std::snprintf(text, sizeof text, "%.0f KB", static_cast<double>(bytes) / 1024);
  }
  return text;
}

void Measure(const std::string& folder, size_t size, int repeat) {
  const std::string path = folder + "/registry.reg";
  const std::string copyPath = folder + "/copy.reg";
  const std::string text = SettingsFile(size);
  WriteFile(path, text);
  WriteFile(copyPath, text);
  std::vector<double> load, read, save, copy;
  for (int round = 0; round < repeat; ++round) {
    // A fresh store: nothing of an earlier round is kept in memory.
    RegistryFile registry(path);
    load.push_back(Seconds([&] { Load(registry); }));
    read.push_back(Seconds([&] { ReadWhole(copyPath); }));
    save.push_back(Seconds([&] { Save(registry, static_cast<uint32_t>(round) + 2, true); }));
    copy.push_back(Seconds([&] {
      if (DurableFile::Write(copyPath, ReadWhole(copyPath), std::nullopt, true) != 0) {
        Fail("cannot copy");
      }
    }));
  }
  const std::string saved = ReadWhole(path);
  const size_t foreign = text.find("\"Foreign value 0\"");
  if (foreign != std::string::npos && saved.find(text.substr(foreign, 1000)) == std::string::npos) {
    Fail("the foreign values did not stay");
  }
  const double ms = 1000.0;
  std::printf("%-7s %11zu %9.2f %9.2f %7.2f %9.2f %9.2f %7.2f", SizeText(size).c_str(),
              saved.size(), Median(load) * ms, Median(read) * ms, Median(load) / Median(read),
              Median(save) * ms, Median(copy) * ms, Median(save) / Median(copy));
  if (size <= 1024 * 1024) {
    RegistryFile registry(path);
    const double perValue = Seconds([&] { Save(registry, 1, false); });
    std::printf(" %12.2f", perValue * ms);
  }
  std::printf("\n");
  std::fflush(stdout);
}

}  // namespace
}  // namespace zelkora::bench

int main(int argc, char** argv) {
  using namespace zelkora::bench;
  std::string folder = "/tmp";
  std::vector<size_t> sizes = {1024, 1024 * 1024, 50 * 1024 * 1024};
  int repeat = 0;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    if (option == "--folder") {
      folder = argv[i + 1];
    } else if (option == "--repeat") {
      repeat = std::atoi(argv[i + 1]);
    } else if (option == "--sizes") {
      sizes.clear();
      std::istringstream list(argv[i + 1]);
      for (std::string item; std::getline(list, item, ',');) sizes.push_back(std::stoul(item));
    } else {
      Fail("unknown option " + option);
    }
  }
  std::string work = folder + "/registry-bench-XXXXXX";
  if (::mkdtemp(work.data()) == nullptr) Fail("cannot make a folder in " + folder);
  std::printf("%-7s %11s %9s %9s %7s %9s %9s %7s %12s\n", "size", "bytes", "load ms", "read ms",
              "ratio", "save ms", "copy ms", "ratio", "per-value ms");
  for (const size_t size : sizes) {
    const int rounds = repeat > 0 ? repeat : size <= 1024 * 1024 ? 21 : 5;
    Measure(work, size, rounds);
  }
  std::filesystem::remove_all(work);
  return 0;
}
