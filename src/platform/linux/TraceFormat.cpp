#include "platform/linux/TraceFormat.h"

#include <time.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <ctime>

namespace zelkora {

namespace {

constexpr char kHex[] = "0123456789abcdef";

const char* lineName(TraceRecord::Line line) {
  switch (line) {
    case TraceRecord::Line::CTS:
      return "CTS";
    case TraceRecord::Line::DSR:
      return "DSR";
    case TraceRecord::Line::CD:
      return "CD";
  }
  return "?";
}

// At least eight hex digits, more when the offset needs them.
void appendOffset(uint64_t offset, std::string& out) {
  char text[16];
  int n = 0;
  do {
    text[15 - n++] = kHex[offset & 15];
    offset >>= 4;
  } while (offset != 0 || n < 8);
  out.append(text + 16 - n, static_cast<size_t>(n));
}

}  // namespace

void TraceFormat::appendTime(int64_t timeMs, std::string& out) {
  int64_t second = timeMs / 1000;
  int64_t milli = timeMs % 1000;
  if (milli < 0) {
    milli += 1000;
    --second;
  }
  // Local time is worked out once a second: a busy trace has many lines to a second.
  if (second != cachedSecond_) {
    const time_t t = static_cast<time_t>(second);
    tm local{};
    localtime_r(&t, &local);
    std::strftime(cachedText_, sizeof cachedText_, "%Y-%m-%d %H:%M:%S", &local);
    cachedSecond_ = second;
  }
  out += cachedText_;
  out += '.';
  out += static_cast<char>('0' + milli / 100);
  out += static_cast<char>('0' + milli / 10 % 10);
  out += static_cast<char>('0' + milli % 10);
}

void TraceFormat::appendPrefix(const TraceRecord& record, std::string& out) {
  appendTime(record.timeMs, out);
  out += "  ";
}

void TraceFormat::appendHex(const TraceRecord& record, std::string& out) {
  // The part before the offset is the same on every line of the block.
  std::string prefix;
  appendPrefix(record, prefix);
  prefix += name(record.port);
  prefix += " > ";
  prefix += name(3 - record.port);
  prefix += "  ";
  const auto& bytes = record.bytes;
  const bool discarded = record.kind == TraceRecord::Kind::Discarded;
  char line[128];
  for (size_t at = 0; at < bytes.size(); at += 16) {
    out += prefix;
    appendOffset(record.offset + at, out);
    char* p = line;
    *p++ = ' ';
    *p++ = ' ';
    const size_t n = std::min<size_t>(16, bytes.size() - at);
    for (size_t i = 0; i < 16; ++i) {
      if (i < n) {
        const uint8_t b = bytes[at + i];
        *p++ = kHex[b >> 4];
        *p++ = kHex[b & 15];
      } else {
        *p++ = ' ';
        *p++ = ' ';
      }
      *p++ = ' ';
      if (i == 7) *p++ = ' ';
    }
    *p++ = ' ';
    *p++ = '|';
    for (size_t i = 0; i < n; ++i) {
      const uint8_t b = bytes[at + i];
      *p++ = (b >= 0x20 && b < 0x7f) ? static_cast<char>(b) : '.';
    }
    *p++ = '|';
    out.append(line, static_cast<size_t>(p - line));
    if (discarded) out += "  отброшено";
    out += '\n';
  }
}

void TraceFormat::append(const TraceRecord& record, std::string& out) {
  using Kind = TraceRecord::Kind;
  if (record.kind == Kind::Relayed || record.kind == Kind::Discarded) {
    appendHex(record, out);
    return;
  }
  if (record.kind == Kind::RelayOn) {
    const size_t tab = record.text.find('\t');
    port1_ = record.text.substr(0, tab);
    port2_ = tab == std::string::npos ? std::string() : record.text.substr(tab + 1);
  }
  appendPrefix(record, out);
  const std::string& port = name(record.port);
  char number[64];
  switch (record.kind) {
    case Kind::RelayOn:
      out += "Связь включена: " + port1_ + " <> " + port2_;
      break;
    case Kind::Pause:
      out += "Пауза";
      break;
    case Kind::Resume:
      out += "Продолжение";
      break;
    case Kind::Drain:
      out += "Слив";
      break;
    case Kind::RelayOff:
      out += "Связь выключена";
      break;
    case Kind::Unsent:
      // The bytes queued for `port` came from the other port.
      out += name(3 - record.port) + " > " + port + "  ";
      std::snprintf(number, sizeof number, "не отправлено и отброшено байт: %" PRIu64,
                    record.count);
      out += number;
      if (record.count > 0) {
        out += " (";
        appendOffset(record.offset - record.count, out);
        out += "..";
        appendOffset(record.offset - 1, out);
        out += ')';
      }
      break;
    case Kind::LineOn:
    case Kind::LineOff:
      out += port + ": " + lineName(record.line) + (record.kind == Kind::LineOn ? " вкл" : " выкл");
      break;
    case Kind::Ring:
      out += port + ": RI звонок";
      break;
    case Kind::Break:
      out += port + ": BREAK";
      break;
    case Kind::PortEvent:
      std::snprintf(number, sizeof number, ": событие %d", record.code);
      out += port + number;
      break;
    case Kind::Fault: {
      std::snprintf(number, sizeof number, ": ошибка %d: ", record.code);
      out += port + number;
      // The operator's text keeps its lines apart with carriage returns; here it is one line.
      for (char c : record.text) out += (c == '\r' || c == '\n') ? ' ' : c;
      break;
    }
    case Kind::Dropped:
      std::snprintf(number, sizeof number, "Трасса: пропущено строк: %" PRIu64, record.count);
      out += number;
      break;
    case Kind::Relayed:
    case Kind::Discarded:
      break;
  }
  out += '\n';
}

}  // namespace zelkora
