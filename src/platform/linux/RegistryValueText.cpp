/*
 * Reads and writes the text of one registry value. ParseName splits a line at the name and '='.
 * Continues and Joined let the caller glue hex data spread over lines ending in a backslash.
 * ParseData turns the joined data into a type and bytes, and Format does the reverse, choosing the
 * dword, quoted-string or hex form from the type and bytes. Only spaces and tabs count as blanks.
 */
#include "platform/linux/RegistryValueText.h"

#include <cstdio>
#include <vector>

namespace zelkora {

namespace {

// Hex lines are wrapped to this width, the continuation backslash included.
constexpr size_t LineWidth = 80;

bool isBlank(char c) {
  return c == ' ' || c == '\t';
}

char lowerAscii(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A number of 1 to `maxDigits` hex digits making up all of `s`.
std::optional<uint32_t> parseHex(std::string_view s, size_t maxDigits) {
  // At most eight digits, so the value always fits in 32 bits. For example "00000002" gives 2,
  // while "123456789" and "" are rejected.
  if (s.empty() || s.size() > maxDigits) return std::nullopt;
  uint32_t value = 0;
  for (char c : s) {
    const int digit = hexDigit(c);
    if (digit < 0) return std::nullopt;
    value = value << 4 | static_cast<uint32_t>(digit);
  }
  return value;
}

// A quoted string at the start of `s` with \\ and \" escaped; `s` is advanced past it.
std::optional<std::string> takeQuoted(std::string_view& s) {
  if (s.empty() || s.front() != '"') return std::nullopt;
  std::string text;
  for (size_t i = 1; i < s.size(); ++i) {
    if (s[i] == '"') {
      s.remove_prefix(i + 1);
      return text;
    }
    if (s[i] == '\\') {
      if (i + 1 == s.size() || (s[i + 1] != '\\' && s[i + 1] != '"')) return std::nullopt;
      ++i;
    }
    text += s[i];
  }
  return std::nullopt;
}

std::optional<std::vector<uint8_t>> parseHexBytes(std::string_view s) {
  using T = RegistryValueText;
  std::vector<uint8_t> bytes;
  // Data of only blanks, as in "hex:", is an empty byte list.
  if (T::TrimLeft(s).empty()) return bytes;
  while (true) {
    const size_t comma = s.find(',');
    // Each comma-separated item is trimmed and must be one or two hex digits, so "01,,02" and a
    // trailing comma both fail.
    const std::optional<uint32_t> byte = parseHex(T::TrimRight(T::TrimLeft(s.substr(0, comma))), 2);
    if (!byte) return std::nullopt;
    bytes.push_back(static_cast<uint8_t>(*byte));
    if (comma == std::string_view::npos) return bytes;
    s.remove_prefix(comma + 1);
  }
}

// A REG_SZ is written quoted only when ParseData would read the same bytes back. So it must end in
// exactly one NUL, hold no control character but tab (an inner NUL is one), and be valid UTF-8
// with no overlong form, surrogate or code above 0x10FFFF.
bool isPlainUtf8Text(const std::vector<uint8_t>& data) {
  if (data.empty() || data.back() != 0) return false;
  const size_t end = data.size() - 1;
  for (size_t i = 0; i < end;) {
    const uint8_t c = data[i];
    if (c < 0x80) {
      if ((c < 0x20 && c != '\t') || c == 0x7f) return false;
      ++i;
      continue;
    }
    // The lead byte gives the length; 0x80 to 0xC1 (continuation bytes and overlong two-byte
    // leads) give 0 and fail.
    const size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 ? 2 : 0;
    if (length == 0 || c > 0xF4 || i + length > end) return false;
    // Keeps the lead byte's payload bits: 0x1F, 0x0F or 0x07 for lengths 2, 3 and 4.
    uint32_t code = c & (0x7Fu >> length);
    for (size_t k = 1; k < length; ++k) {
      if ((data[i + k] & 0xC0) != 0x80) return false;
      code = code << 6 | (data[i + k] & 0x3Fu);
    }
    const uint32_t least = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    i += length;
  }
  return true;
}

// Escapes exactly what takeQuoted unescapes.
std::string quote(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  return out + "\"";
}

// Lower-case hex, zero-padded to `digits`; hexText(2, 8) gives "00000002" and hexText(7, 1) gives
// "7".
std::string hexText(uint32_t value, int digits) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%0*x", digits, value);
  return buffer;
}

}  // namespace

std::string_view RegistryValueText::TrimRight(std::string_view s) {
  while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
  return s;
}

std::string_view RegistryValueText::TrimLeft(std::string_view s) {
  while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
  return s;
}

bool RegistryValueText::StartsWithNoCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    if (lowerAscii(s[i]) != lowerAscii(prefix[i])) return false;
  }
  return true;
}

std::optional<std::string> RegistryValueText::ParseName(std::string_view line,
                                                        std::string_view& data) {
  std::string name;
  // '@' yields the empty name, which Format writes back as '@'.
  if (!line.empty() && line.front() == '@') {
    line.remove_prefix(1);
  } else {
    std::optional<std::string> quoted = takeQuoted(line);
    if (!quoted) return std::nullopt;
    name = std::move(*quoted);
  }
  line = TrimLeft(line);
  // Blanks may stand between the name and '='; `data` is set only on success.
  if (line.empty() || line.front() != '=') return std::nullopt;
  data = TrimLeft(line.substr(1));
  return name;
}

bool RegistryValueText::Continues(std::string_view data) {
  const std::string_view trimmed = TrimRight(data);
  // Only hex data continues; a quoted string ending in a backslash does not.
  return StartsWithNoCase(data, "hex") && !trimmed.empty() && trimmed.back() == '\\';
}

std::string RegistryValueText::Joined(std::string_view data, std::string_view nextLine) {
  // The caller ensures the trimmed data ends in a backslash, which pop_back removes.
  std::string joined(TrimRight(data));
  joined.pop_back();
  joined += TrimLeft(nextLine);
  return joined;
}

bool RegistryValueText::ParseData(std::string_view s, RegistryEntry& entry) {
  s = TrimRight(s);
  if (!s.empty() && s.front() == '"') {
    const std::optional<std::string> text = takeQuoted(s);
    // The quoted string must be the whole data; anything after the closing quote fails.
    if (!text || !s.empty()) return false;
    entry.type = REG_SZ;
    entry.data.assign(text->begin(), text->end());
    // The terminating NUL makes the bytes match what Format needs to quote the value again.
    entry.data.push_back(0);
    return true;
  }
  if (StartsWithNoCase(s, "dword:")) {
    const std::optional<uint32_t> value = parseHex(s.substr(6), 8);
    if (!value) return false;
    entry.type = REG_DWORD;
    // Little-endian: "dword:00000002" gives 02 00 00 00.
    entry.data = {static_cast<uint8_t>(*value), static_cast<uint8_t>(*value >> 8),
                  static_cast<uint8_t>(*value >> 16), static_cast<uint8_t>(*value >> 24)};
    return true;
  }
  if (!StartsWithNoCase(s, "hex")) return false;
  s.remove_prefix(3);
  // "hex:" keeps REG_BINARY, while "hex(7):41,00,00" sets type 7 with bytes 41 00 00.
  entry.type = REG_BINARY;
  if (!s.empty() && s.front() == '(') {
    const size_t close = s.find(')');
    if (close == std::string_view::npos) return false;
    const std::optional<uint32_t> type = parseHex(s.substr(1, close - 1), 8);
    if (!type) return false;
    entry.type = *type;
    s.remove_prefix(close + 1);
  }
  if (s.empty() || s.front() != ':') return false;
  std::optional<std::vector<uint8_t>> bytes = parseHexBytes(s.substr(1));
  if (!bytes) return false;
  entry.data = std::move(*bytes);
  return true;
}

std::string RegistryValueText::Format(const RegistryEntry& entry, const std::string& lineEnd) {
  std::string line = (entry.name.empty() ? std::string("@") : quote(entry.name)) + "=";
  const std::vector<uint8_t>& data = entry.data;
  // Only exactly four bytes take the dword form; other sizes are written as hex(4).
  if (entry.type == REG_DWORD && data.size() == 4) {
    // uint32_t{} keeps the top byte's shift out of signed int, where values from 0x80 up would
    // overflow.
    const uint32_t value = data[0] | data[1] << 8 | data[2] << 16 | uint32_t{data[3]} << 24;
    return line + "dword:" + hexText(value, 8);
  }
  if (entry.type == REG_SZ && isPlainUtf8Text(data)) {
    return line +
           quote(std::string_view(reinterpret_cast<const char*>(data.data()), data.size() - 1));
  }
  line += entry.type == REG_BINARY ? std::string("hex:") : "hex(" + hexText(entry.type, 1) + "):";
  std::string out;
  bool lineHoldsBytes = false;
  for (size_t i = 0; i < data.size(); ++i) {
    const std::string item = hexText(data[i], 2) + (i + 1 < data.size() ? "," : "");
    // Room is left for the continuation backslash.
    if (lineHoldsBytes && line.size() + item.size() + 1 > LineWidth) {
      out += line + "\\" + lineEnd;
      // Continuation lines start with two blanks, which Joined trims off and which the reader
      // relies on to tell continuation lines of a damaged value from the next line.
      line = "  ";
    }
    line += item;
    lineHoldsBytes = true;
  }
  return out + line;
}

}  // namespace zelkora
