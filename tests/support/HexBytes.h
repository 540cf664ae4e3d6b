#pragma once
// Byte strings written as hex for protocol tables: "ff fa 2c 01 ff f0".

#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace zelkora::test {

inline std::vector<uint8_t> hex(const std::string& text) {
  std::vector<uint8_t> bytes;
  std::istringstream in(text);
  std::string word;
  while (in >> word) bytes.push_back(static_cast<uint8_t>(std::stoul(word, nullptr, 16)));
  return bytes;
}

inline std::string toHex(const std::vector<uint8_t>& bytes) {
  std::string text;
  char piece[4];
  for (uint8_t b : bytes) {
    std::snprintf(piece, sizeof piece, "%02x ", b);
    text += piece;
  }
  if (!text.empty()) text.pop_back();
  return text;
}

}  // namespace zelkora::test
