#pragma once
// What tests of the traffic trace share: a folder no file can be created in, and the
// reading of a trace back into its blocks and event lines.

#include <cstdint>
#include <string>
#include <vector>

#include "support/TempDir.h"

namespace zelkora::test {

// A folder in which nobody, root included, can create a file: a read-only folder inside
// `scratch`, or a folder of the kernel's where even root creates nothing.
std::string UnwritableFolder(const TempDir& scratch);

// One line of a trace, split at its fields.
struct TraceLine {
  std::string time;      // "YYYY-MM-DD HH:MM:SS.mmm"
  std::string from, to;  // a data line's direction (COM names)
  uint64_t offset = 0;
  std::vector<uint8_t> bytes;
  bool discarded = false;
  std::string event;  // the text of any other line
  bool isData() const { return !from.empty(); }
};

// Every line of a trace text; a line that is neither data nor an event fails the test.
std::vector<TraceLine> ParseTrace(const std::string& text);

// The bytes of the data lines of one direction, in order (discarded ones when asked),
// checking that offsets run on without a gap or an overlap.
std::vector<uint8_t> TraceBytes(const std::vector<TraceLine>& lines, const std::string& from,
                                bool discarded = false);

}  // namespace zelkora::test
