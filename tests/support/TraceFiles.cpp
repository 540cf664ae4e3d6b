#include "support/TraceFiles.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sstream>

namespace zelkora::test {

std::string UnwritableFolder(const TempDir& scratch) {
  const std::string folder = scratch.file("read-only");
  ::mkdir(folder.c_str(), 0555);
  const std::string probe = folder + "/probe";
  const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT, 0600);
  if (fd < 0) return folder;
  // Permissions do not hold root back; sysfs takes no new file from anyone.
  ::close(fd);
  ::unlink(probe.c_str());
  return "/sys";
}

namespace {

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// "COM2 > COM3  0000a0f0  41 42 ...  |AB|" after the time.
bool ParseData(const std::string& rest, TraceLine& line) {
  const size_t arrow = rest.find(" > ");
  if (arrow == std::string::npos) return false;
  const size_t afterTo = rest.find("  ", arrow + 3);
  if (afterTo == std::string::npos) return false;
  const size_t offsetEnd = rest.find("  ", afterTo + 2);
  const size_t bar = rest.find(" |", afterTo);
  if (offsetEnd == std::string::npos || bar == std::string::npos) return false;
  const std::string offset = rest.substr(afterTo + 2, offsetEnd - afterTo - 2);
  if (offset.empty() || offset.find_first_not_of("0123456789abcdef") != std::string::npos)
    return false;
  line.from = rest.substr(0, arrow);
  line.to = rest.substr(arrow + 3, afterTo - arrow - 3);
  line.offset = std::stoull(offset, nullptr, 16);
  const std::string hex = rest.substr(offsetEnd + 2, bar - offsetEnd - 2);
  for (size_t i = 0; i + 1 < hex.size(); ++i) {
    const int hi = hexDigit(hex[i]);
    const int lo = hexDigit(hex[i + 1]);
    if (hi >= 0 && lo >= 0) {
      line.bytes.push_back(static_cast<uint8_t>(hi * 16 + lo));
      ++i;
    }
  }
  line.discarded = rest.ends_with("|  отброшено");
  return !line.bytes.empty();
}

}  // namespace

std::vector<TraceLine> ParseTrace(const std::string& text) {
  std::vector<TraceLine> lines;
  std::istringstream in(text);
  std::string raw;
  while (std::getline(in, raw)) {
    TraceLine line;
    EXPECT_GE(raw.size(), 25u) << raw;
    if (raw.size() < 25) continue;
    line.time = raw.substr(0, 23);
    EXPECT_EQ(raw.substr(23, 2), "  ") << raw;
    const std::string rest = raw.substr(25);
    TraceLine data = line;
    if (ParseData(rest, data)) {
      line = data;
    } else {
      line.event = rest;
    }
    lines.push_back(line);
  }
  return lines;
}

std::vector<uint8_t> TraceBytes(const std::vector<TraceLine>& lines, const std::string& from,
                                bool discarded) {
  std::vector<uint8_t> bytes;
  uint64_t next = 0;
  bool first = true;
  for (const TraceLine& line : lines) {
    if (!line.isData() || line.from != from) continue;
    if (!first) {
      EXPECT_EQ(line.offset, next) << "a gap or an overlap in " << from;
    }
    first = false;
    next = line.offset + line.bytes.size();
    if (line.discarded == discarded)
      bytes.insert(bytes.end(), line.bytes.begin(), line.bytes.end());
  }
  return bytes;
}

}  // namespace zelkora::test
