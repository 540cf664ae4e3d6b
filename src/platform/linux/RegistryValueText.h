#pragma once
// The text of one value in a registry export file:
//
//   "LogoType"=dword:00000002
//   "Zelkora"="C:\\Tools\\relay.exe /a"
//   "Blob"=hex(7):41,00,00
//   @="the key's default value"
//
// A REG_DWORD of four bytes is written as dword, a REG_SZ that is text and one NUL as a
// quoted string (backslash and quote escaped), anything else as hex bytes, "hex:" for
// REG_BINARY and "hex(type):" otherwise, so every value comes back byte for byte. Long hex
// data is continued on the next line after a trailing backslash.

#include <optional>
#include <string>
#include <string_view>

#include "platform/RegistryLayout.h"

namespace zelkora {

class RegistryValueText {
 public:
  // The value's name at the start of `line` ("quoted", or @ for the default value) and its
  // '=': the name, with `data` set to what follows the '=' and its blanks.
  static std::optional<std::string> ParseName(std::string_view line, std::string_view& data);
  // Whether the data goes on on the next line: hex data ending in a backslash.
  static bool Continues(std::string_view data);
  // `data` with its continuation backslash taken off and the next line's text added.
  static std::string Joined(std::string_view data, std::string_view nextLine);
  // Reads the data (continuations joined) into the entry's type and bytes.
  static bool ParseData(std::string_view data, RegistryEntry& entry);
  // The value's text; continuation lines end with `lineEnd`, the last line has no end.
  static std::string Format(const RegistryEntry& entry, const std::string& lineEnd);

  static std::string_view TrimLeft(std::string_view s);
  static std::string_view TrimRight(std::string_view s);
  // ASCII case-insensitive test of a prefix.
  static bool StartsWithNoCase(std::string_view s, std::string_view prefix);
};

}  // namespace zelkora
