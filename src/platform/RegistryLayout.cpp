/*
 * Holds keys in a deque and each key's items in a vector, and finds them through NameIndex tables
 * that hold only positions and ask back for the name at each one. New items go at the end or
 * before a key's trailing blank lines, which no index holds, so the positions the indexes hold do
 * not move. The prefix table lets one lookup answer for every path at or above a stored key.
 */
#include "platform/RegistryLayout.h"

#include <cstddef>
#include <utility>

namespace zelkora {

RegistryKey::RegistryKey(std::string path, TextSpan header)
    : path_(std::move(path)), header_(header) {}

const RegistryEntry* RegistryKey::findValue(std::string_view name) const {
  const size_t found = values_.find(name, [this](size_t p) { return nameAt(p); });
  return found == NameIndex::None ? nullptr : &entries_[found];
}

size_t RegistryKey::blankEnd() const {
  size_t at = entries_.size();
  while (at > 0 && entries_[at - 1].blank) --at;
  return at;
}

void RegistryKey::insert(size_t at, RegistryEntry entry) {
  entries_.insert(entries_.begin() + static_cast<std::ptrdiff_t>(at), std::move(entry));
}

bool RegistryKey::append(RegistryEntry entry, bool beforeBlankEnd) {
  // A blank line goes at the very end, so trailing blanks keep their order; anything else may go
  // before them.
  const size_t at = beforeBlankEnd && !entry.blank ? blankEnd() : entries_.size();
  const auto nameOf = [this](size_t p) { return nameAt(p); };
  if (entry.isValue()) {
    if (!values_.insert(entry.name, at, nameOf)) return false;
  } else if (entry.kind == RegistryEntry::Kind::Damaged) {
    // Only the first damaged line of a name is indexed; a later one finds the name taken and is
    // still added, with no index entry.
    damaged_.insert(entry.name, at, nameOf);
  }
  insert(at, std::move(entry));
  return true;
}

bool RegistryKey::setValue(const std::string& name, uint32_t type, std::vector<uint8_t> data) {
  const auto nameOf = [this](size_t p) { return nameAt(p); };
  if (const size_t found = values_.find(name, nameOf); found != NameIndex::None) {
    RegistryEntry& entry = entries_[found];
    // Unchanged content returns false and keeps the text span, so the line is written back exactly
    // as read.
    if (entry.type == type && entry.data == data) return false;
    entry.type = type;
    entry.data = std::move(data);
    entry.text = {};
    return true;
  }
  // A damaged line that became a value stays in its index, but values are looked at first.
  if (const size_t found = damaged_.find(name, nameOf); found != NameIndex::None) {
    RegistryEntry& entry = entries_[found];
    entry.kind = RegistryEntry::Kind::Value;
    entry.type = type;
    entry.data = std::move(data);
    entry.text = {};
    values_.insert(entry.name, found, nameOf);
    return true;
  }
  const size_t at = blankEnd();
  insert(at, RegistryEntry{name, type, std::move(data), RegistryEntry::Kind::Value, false, {}});
  values_.insert(name, at, nameOf);
  return true;
}

const RegistryKey* RegistryLayout::findKey(std::string_view fullPath) const {
  const size_t found = byPath_.find(fullPath, [this](size_t p) { return pathAt(p); });
  return found == NameIndex::None ? nullptr : &keys_[found];
}

RegistryKey* RegistryLayout::findKey(std::string_view fullPath) {
  const size_t found = byPath_.find(fullPath, [this](size_t p) { return pathAt(p); });
  return found == NameIndex::None ? nullptr : &keys_[found];
}

RegistryKey& RegistryLayout::addKey(std::string fullPath, TextSpan headerLine) {
  const size_t index = keys_.size();
  RegistryKey& key = keys_.emplace_back(std::move(fullPath), headerLine);
  const std::string_view path = key.path();
  byPath_.insert(path, index, [this](size_t p) { return pathAt(p); });
  // The path and each path above it; above one that is known already, all are.
  for (size_t length = path.size(); length > 0;) {
    if (!byPrefix_.insert(path.substr(0, length), prefixes_.size(),
                          [this](size_t p) { return prefixAt(p); })) {
      break;
    }
    prefixes_.push_back({index, length});
    // Searching back from length - 1 finds the backslash ending the parent segment, whose index is
    // the parent's length.
    const size_t slash = path.rfind('\\', length - 1);
    length = slash == std::string_view::npos ? 0 : slash;
  }
  return key;
}

bool RegistryLayout::holdsPath(std::string_view fullPath) const {
  return byPrefix_.find(fullPath, [this](size_t p) { return prefixAt(p); }) != NameIndex::None;
}

std::string_view RegistryLayout::spellingOf(std::string_view fullPath) const {
  const size_t found = byPrefix_.find(fullPath, [this](size_t p) { return prefixAt(p); });
  // The spelling comes from the first key that had this prefix, cut to the asked length.
  return found == NameIndex::None ? std::string_view() : prefixAt(found);
}

}  // namespace zelkora
