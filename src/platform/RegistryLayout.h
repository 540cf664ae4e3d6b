#pragma once
// The content of a registry as a persistent store lays it out: keys in the order they were
// first stored, each with its items in order. Besides typed values a key may carry lines
// the store keeps as they are without understanding them, so that nothing an operator
// wrote into a file is lost; and a value read from a file keeps the text it was read from,
// so that writing the content back changes no line the program did not change. Those
// lines stay in the text the layout was read from; items only point into it.
//
// Keys and values are found through indexes by their names, which compare
// case-insensitively (ASCII) and keep the case they were first stored with: every lookup
// and every change costs the same however many keys and values there are.

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "platform/NameIndex.h"
#include "platform/Registry.h"

namespace zelkora {

// A stretch of the layout's text: lines as read, line ends included.
struct TextSpan {
  size_t offset = 0;
  size_t length = 0;
  bool empty() const { return length == 0; }
};

// One item of a key: a typed value, or lines kept as they are.
struct RegistryEntry {
  enum class Kind : uint8_t {
    Value,
    Kept,     // a remark, a blank line, a line not understood
    Damaged,  // a kept line naming a value whose data could not be read: storing it replaces it
  };
  std::string name;  // empty: the key's default value
  uint32_t type = REG_NONE;
  std::vector<uint8_t> data;
  Kind kind = Kind::Value;
  bool blank = false;  // a kept line of nothing but blanks
  // A kept item's lines; a value's text as read, written back as it is while the value
  // keeps its type and data (empty for a value stored or changed since).
  TextSpan text;

  bool isValue() const { return kind == Kind::Value; }
};

class RegistryKey {
 public:
  // `header`: the key's header line as read; empty for a key stored since.
  explicit RegistryKey(std::string path, TextSpan header = {});

  const std::string& path() const { return path_; }
  TextSpan header() const { return header_; }
  const std::vector<RegistryEntry>& entries() const { return entries_; }
  // Lines kept verbatim after the key's own lines: what follows a section header that
  // could not be read belongs to no known key, so it stays where it was.
  const std::vector<TextSpan>& trailer() const { return trailer_; }

  // The value of that name, or nullptr (a damaged line is no value).
  const RegistryEntry* findValue(std::string_view name) const;
  // Adds an item as read after the key's items, or before its trailing blank lines. False,
  // and nothing added, for a value whose name the key holds already.
  bool append(RegistryEntry entry, bool beforeBlankEnd = false);
  void appendTrailer(TextSpan lines) { trailer_.push_back(lines); }
  // Stores a value: in the place of the value of that name, else of the first damaged line
  // naming it (keeping that spelling), else after the key's last item that is not blank.
  // False when the value was stored already with this type and data.
  bool setValue(const std::string& name, uint32_t type, std::vector<uint8_t> data);

 private:
  // Where an item goes that is added before the trailing blank lines.
  size_t blankEnd() const;
  // Only blank lines, which are in no index, follow `at`: the indexes stay valid.
  void insert(size_t at, RegistryEntry entry);
  std::string_view nameAt(size_t position) const { return entries_[position].name; }

  std::string path_;
  TextSpan header_;
  std::vector<RegistryEntry> entries_;
  std::vector<TextSpan> trailer_;
  NameIndex values_;
  NameIndex damaged_;  // the first damaged line naming each name
};

class RegistryLayout {
 public:
  // The text the layout was read from; items and the fields below point into it.
  const std::string& text() const { return text_; }
  void setText(std::string text) { text_ = std::move(text); }
  std::string_view textOf(TextSpan span) const {
    return std::string_view(text_).substr(span.offset, span.length);
  }

  TextSpan header;                 // the file's header line as read, when it is kept
  std::vector<TextSpan> preamble;  // lines kept before the first key
  std::string lineEnd = "\n";      // the line end of lines written anew

  const std::deque<RegistryKey>& keys() const { return keys_; }
  const RegistryKey* findKey(std::string_view fullPath) const;
  RegistryKey* findKey(std::string_view fullPath);
  // Stores a key after the others; its path must not be stored yet.
  RegistryKey& addKey(std::string fullPath, TextSpan headerLine = {});
  // Whether a stored key has this path or lies below it.
  bool holdsPath(std::string_view fullPath) const;
  // How the stored keys spell this path when one has it or lies below it; else empty.
  std::string_view spellingOf(std::string_view fullPath) const;

 private:
  // A path that a stored key has or lies below: the first such key and the path's length.
  struct Prefix {
    size_t key;
    size_t length;
  };
  std::string_view prefixAt(size_t position) const {
    return std::string_view(keys_[prefixes_[position].key].path())
        .substr(0, prefixes_[position].length);
  }
  std::string_view pathAt(size_t position) const { return keys_[position].path(); }

  std::string text_;
  std::deque<RegistryKey> keys_;  // stable references for the reader that fills them
  NameIndex byPath_;
  std::vector<Prefix> prefixes_;
  NameIndex byPrefix_;
};

}  // namespace zelkora
