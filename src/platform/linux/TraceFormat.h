#pragma once
// The text of the traffic trace. Every line starts with the local time to the
// millisecond. A block relayed between the ports becomes lines in the manner of
// `hexdump -C`, sixteen bytes a line, after the direction with the ports' COM names:
//
//   2024-05-01 12:00:00.123  COM2 > COM3  00000010  41 54 0d 0a 00 00 00 00  01 02 03 04 05 06 07
//   08  |AT..............|
//
// The offset counts the bytes of that direction since the trace began. Bytes thrown
// away at an off end with "  отброшено"; every other event is one line of its own.
// The formatter keeps the ports' names from the last relay-on; it is used by one thread.

#include <cstdint>
#include <string>

#include "platform/linux/TraceRecord.h"

namespace zelkora {

class TraceFormat {
 public:
  // Appends the lines of `record`, each ending in '\n'.
  void append(const TraceRecord& record, std::string& out);
  // "YYYY-MM-DD HH:MM:SS.mmm" of a wall-clock time, in the local time zone.
  void appendTime(int64_t timeMs, std::string& out);

 private:
  void appendHex(const TraceRecord& record, std::string& out);
  const std::string& name(int port) const { return port == 2 ? port2_ : port1_; }
  void appendPrefix(const TraceRecord& record, std::string& out);

  std::string port1_ = "порт 1";
  std::string port2_ = "порт 2";
  int64_t cachedSecond_ = INT64_MIN;
  char cachedText_[32] = {};
};

}  // namespace zelkora
