/*
 * Folds only ASCII letters, so equality and hash agree on which names match; slots are probed
 * linearly from the hash, and the table starts at eight slots and doubles, moving every filled
 * slot by its stored hash.
 */
#include "platform/NameIndex.h"

#include <utility>

namespace zelkora {

namespace {
char lowerAscii(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}
}  // namespace

bool NameIndex::Same(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
  }
  return true;
}

uint32_t NameIndex::Hash(std::string_view name) {
  // FNV-1a over the folded bytes.
  uint32_t hash = 2166136261u;
  for (char c : name) {
    hash ^= static_cast<uint8_t>(lowerAscii(c));
    hash *= 16777619u;
  }
  return hash;
}

void NameIndex::place(Slot slot) {
  // insert() grows the table before placing whenever the new count would fill more than half, so
  // empty slots remain and this loop finds one.
  size_t i = slot.hash & mask();
  while (slots_[i].position != 0) i = (i + 1) & mask();
  slots_[i] = slot;
}

void NameIndex::grow() {
  std::vector<Slot> old =
      std::exchange(slots_, std::vector<Slot>(slots_.empty() ? 8 : slots_.size() * 2));
  for (const Slot& slot : old) {
    if (slot.position != 0) place(slot);
  }
}

}  // namespace zelkora
