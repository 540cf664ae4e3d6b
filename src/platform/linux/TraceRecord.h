#pragma once
// One entry of the traffic trace as it travels from the event thread to the thread that
// writes the trace: what happened, when, and the bytes of a block.

#include <cstdint>
#include <string>
#include <vector>

namespace zelkora {

struct TraceRecord {
  enum class Kind : uint8_t {
    RelayOn,  // text: port 1's name, a tab, port 2's name
    Pause,
    Resume,
    Drain,
    RelayOff,
    Relayed,    // bytes from `port` to the other, starting at `offset` of that direction
    Discarded,  // bytes received on `port`, never relayed, thrown away at an off
    Unsent,     // `count` bytes relayed to `port`, ending at `offset`, thrown away unsent
    LineOn,     // `line` of `port` rose
    LineOff,    // `line` of `port` fell
    Ring,       // ring on `port`
    Break,      // break received on `port`
    PortEvent,  // `code` raised by `port`
    Fault,      // fatal `code` on `port`; text: what the operator is shown
    Dropped,    // `count` lines that could not be written
  };
  enum class Line : uint8_t { CTS, DSR, CD };

  Kind kind = Kind::RelayOn;
  int64_t timeMs = 0;  // wall clock, milliseconds since 1970 (UTC)
  uint8_t port = 1;
  Line line = Line::CTS;
  int code = 0;
  uint64_t offset = 0;
  uint64_t count = 0;
  std::vector<uint8_t> bytes;
  std::string text;

  // The lines the record makes in the trace: one per 16 bytes of a block, else one.
  uint64_t lines() const {
    if (kind == Kind::Relayed || kind == Kind::Discarded) return (bytes.size() + 15) / 16;
    return 1;
  }
};

}  // namespace zelkora
