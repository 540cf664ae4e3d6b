/*
 * Turns the bytes of a registry export into a RegistryLayout and back. Parse decodes UTF-16LE when
 * the file starts with its byte-order mark and reads the first line to tell the program's own form
 * from any other. For any other form it drops a UTF-8 mark and the CR of each CR-LF pair. It then
 * stores the text in the layout, cuts it into line spans and hands them to Reader, which puts each
 * line in the preamble, a key's entries or a key's trailer. Format walks the layout in that order,
 * copying kept spans as they are and writing new keys and values through RegistryValueText. Spans
 * are offsets into the layout's text, so that text is set before the lines are split.
 */
#include "platform/linux/RegistryText.h"

#include <optional>
#include <vector>

#include "platform/RegistryTree.h"
#include "platform/linux/RegistryValueText.h"

namespace zelkora {

namespace {

using Text = RegistryValueText;

constexpr std::string_view OwnHeader = "REGEDIT4";
constexpr std::string_view ExportHeader = "Windows Registry Editor Version 5.00";
constexpr std::string_view Utf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view Utf16Mark = "\xFF\xFE";
constexpr const char* Roots[] = {"HKEY_LOCAL_MACHINE", "HKEY_CURRENT_USER", "HKEY_CLASSES_ROOT",
                                 "HKEY_USERS", "HKEY_CURRENT_CONFIG"};

// Encodes one code point as one to four UTF-8 bytes; for example 0xE9 gives 0xC0|0xE9>>6 = 0xC3,
// then 0x80|0x29 = 0xA9.
void appendUtf8(std::string& out, uint32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | code >> 6);
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | code >> 12);
    out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | code >> 18);
    out += static_cast<char>(0x80 | (code >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// UTF-16LE as UTF-8; what is no character (a lone surrogate, an odd last byte) becomes
// the replacement character.
std::string fromUtf16le(std::string_view bytes) {
  constexpr uint32_t Replacement = 0xFFFD;
  auto unitAt = [&](size_t i) {
    return static_cast<uint32_t>(static_cast<uint8_t>(bytes[i]) | static_cast<uint8_t>(bytes[i + 1])
                                                                      << 8);
  };
  std::string out;
  out.reserve(bytes.size());
  // Steps one 16-bit unit at a time; the bound keeps both bytes of a unit in range.
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    uint32_t code = unitAt(i);
    if (code >= 0xD800 && code <= 0xDFFF) {
      // The following unit is read only when both its bytes exist; otherwise 0 fails the
      // low-surrogate test below.
      const uint32_t low = i + 3 < bytes.size() ? unitAt(i + 2) : 0;
      if (code <= 0xDBFF && low >= 0xDC00 && low <= 0xDFFF) {
        // For example D83D followed by DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
        i += 2;
      } else {
        // A high surrogate without a low one, or a lone low one, becomes U+FFFD. The unit after it
        // is read again on its own.
        code = Replacement;
      }
    }
    appendUtf8(out, code);
  }
  if (bytes.size() % 2 != 0) appendUtf8(out, Replacement);
  return out;
}

// The lines of `text`, each with its line end.
std::vector<TextSpan> splitLines(std::string_view text) {
  std::vector<TextSpan> lines;
  for (size_t at = 0; at < text.size();) {
    const size_t end = text.find('\n', at);
    // Each span includes its '\n'. The last line may have none and runs to the end. Empty text
    // gives no lines, and the spans together cover the text exactly.
    const size_t length = end == std::string_view::npos ? text.size() - at : end + 1 - at;
    lines.push_back({at, length});
    at += length;
  }
  return lines;
}

// A line without its line end.
std::string_view contentOf(std::string_view line) {
  // Removing '\n' first and then '\r' strips both "\n" and "\r\n" endings.
  if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

std::string withoutCarriageReturns(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // Only a CR directly before LF is dropped; a lone CR stays in the text.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out += text[i];
  }
  return out;
}

// The key path of a section header, when it is one under a known root.
std::optional<std::string> headerPath(std::string_view line) {
  line = Text::TrimRight(line);
  // The line must be at least "[x]"; blanks are allowed after ']' but not before '['.
  if (line.size() < 3 || line.front() != '[' || line.back() != ']') return std::nullopt;
  const std::string path(line.substr(1, line.size() - 2));
  // Rejects an empty path component, such as a leading, trailing or doubled backslash.
  if (path.front() == '\\' || path.back() == '\\' || path.find("\\\\") != std::string::npos) {
    return std::nullopt;
  }
  // The root is the text before the first backslash, or the whole path; "[HKEY_USERS\S-1]" gives
  // "HKEY_USERS".
  const std::string root = path.substr(0, path.find('\\'));
  for (const char* known : Roots) {
    if (RegistryTree::SameName(root, known)) return path;
  }
  return std::nullopt;
}

// Reads the lines after the header into the layout.
class Reader {
 public:
  // text_ views the layout's text, which the spans index, so `parsed` has to outlive the reader.
  Reader(RegistryText::Parsed& parsed, std::vector<TextSpan> lines)
      : parsed_(parsed), text_(parsed.layout.text()), lines_(std::move(lines)) {}

  void read(size_t from) {
    // readLine returns the last line it used, so the loop's ++i moves past every continuation
    // line.
    for (size_t i = from; i < lines_.size(); ++i) i = readLine(i);
  }

 private:
  std::string_view line(size_t i) const {
    return contentOf(text_.substr(lines_[i].offset, lines_[i].length));
  }
  TextSpan span(size_t first, size_t last) const {
    // The span runs from the start of `first` through the end of `last`, line end included.
    return {lines_[first].offset, lines_[last].offset + lines_[last].length - lines_[first].offset};
  }

  // Reads the line at `i` and those it carries with it; the index of the last one read.
  size_t readLine(size_t i) {
    const std::string_view content = line(i);
    if (Text::TrimLeft(content).empty()) {
      // A blank line is kept as a blank entry without setting keptVerbatim.
      keep(lines_[i], false, true);
      return i;
    }
    if (content.front() == '[') {
      if (const std::optional<std::string> path = headerPath(content)) {
        startKey(*path, lines_[i]);
        return i;
      }
      // A '[' line that is not a valid header starts a trailer. It and every line up to the next
      // valid header are kept, in the current key's trailer or, before any key, in the preamble.
      inTrailer_ = true;
    }
    std::string_view data;
    std::optional<std::string> name;
    // Values are read only inside a key and outside a trailer; any other line is kept as it is.
    if (current_ != nullptr && !inTrailer_) name = Text::ParseName(content, data);
    if (!name) {
      keep(lines_[i], true, false);
      return i;
    }
    RegistryEntry entry;
    entry.name = std::move(*name);
    size_t last = i;
    bool parsed = false;
    // Hex data ending in a backslash is joined with the lines that follow. For example "hex:01,\"
    // and "  02" become "hex:01,02".
    if (Text::Continues(data)) {
      std::string joined(data);
      while (Text::Continues(joined) && last + 1 < lines_.size()) {
        joined = Text::Joined(joined, line(++last));
      }
      parsed = Text::ParseData(joined, entry);
    } else {
      parsed = Text::ParseData(data, entry);
    }
    if (!parsed) {
      // A damaged value takes along the indented lines that go on with it.
      last = i;
      for (bool goesOn = Text::Continues(data); goesOn && last + 1 < lines_.size(); ++last) {
        const std::string_view next = line(last + 1);
        const std::string_view rest = Text::TrimLeft(next);
        // A line with no leading blank, or a blank line, is not a continuation and ends the value.
        if (rest.empty() || rest.size() == next.size()) break;
        goesOn = Text::TrimRight(next).back() == '\\';
      }
      parsed_.keptVerbatim = true;
      current_->append(
          {std::move(entry.name), REG_NONE, {}, RegistryEntry::Kind::Damaged, false, span(i, last)},
          merging_);
      return last;
    }
    // A value that was read keeps its source span, so Format copies it unchanged.
    entry.text = span(i, last);
    // When the key does not take the entry, its lines are kept as an unread entry in the same
    // place.
    if (!current_->append(std::move(entry), merging_)) keep(span(i, last), true, false);
    return last;
  }

  void startKey(const std::string& path, TextSpan header) {
    inTrailer_ = false;
    current_ = parsed_.layout.findKey(path);
    // A key's second section joins its first: its lines move there when written back.
    merging_ = current_ != nullptr;
    if (merging_) {
      parsed_.keptVerbatim = true;
      return;
    }
    current_ = &parsed_.layout.addKey(path, header);
  }

  // `unread` marks a line that was not understood, and `blank` marks an empty one. Before the
  // first key, lines go to the preamble; after a bad header, to the trailer; otherwise they become
  // a Kept entry.
  void keep(TextSpan lines, bool unread, bool blank) {
    if (unread) parsed_.keptVerbatim = true;
    if (current_ == nullptr) {
      parsed_.layout.preamble.push_back(lines);
    } else if (inTrailer_) {
      current_->appendTrailer(lines);
    } else {
      current_->append({{}, REG_NONE, {}, RegistryEntry::Kind::Kept, blank, lines}, merging_);
    }
  }

  RegistryText::Parsed& parsed_;
  std::string_view text_;
  std::vector<TextSpan> lines_;
  RegistryKey* current_ = nullptr;
  bool inTrailer_ = false;
  bool merging_ = false;  // in a second section of a key
};

// True when the text ends in an empty line with either line end. Format uses it so that no second
// blank line goes before a new key.
bool endsWithBlankLine(const std::string& text) {
  const size_t size = text.size();
  return (size >= 2 && text.compare(size - 2, 2, "\n\n") == 0) ||
         (size >= 3 && text.compare(size - 3, 3, "\n\r\n") == 0);
}

}  // namespace

RegistryText::Parsed RegistryText::Parse(std::string bytes) {
  Parsed parsed;
  std::string decoded;
  // A UTF-16LE mark means the whole file is decoded, and it always counts as converted.
  if (std::string_view(bytes).substr(0, Utf16Mark.size()) == Utf16Mark) {
    decoded = fromUtf16le(std::string_view(bytes).substr(Utf16Mark.size()));
    parsed.converted = true;
  } else {
    decoded = std::move(bytes);
  }
  const bool marked = decoded.compare(0, Utf8Mark.size(), Utf8Mark) == 0;
  // The first line without its line end; with no '\n' at all, the whole text is that line.
  std::string_view first = contentOf(std::string_view(decoded).substr(0, decoded.find('\n')));
  if (marked) first.remove_prefix(Utf8Mark.size());
  first = Text::TrimRight(first);
  const bool ownHeader = first == OwnHeader;
  const bool hasHeader = ownHeader || first == ExportHeader;
  // Only the program's own header keeps its line, a byte-order mark included; any other
  // form is written back anew, in UTF-8 with plain line ends.
  if (!ownHeader && (hasHeader || marked)) parsed.converted = true;
  if (parsed.converted) {
    // Utf8Mark is three bytes long, so "marked ? 3" removes exactly the mark.
    decoded = withoutCarriageReturns(std::string_view(decoded).substr(marked ? 3 : 0));
  }
  RegistryLayout& layout = parsed.layout;
  layout.setText(std::move(decoded));
  std::vector<TextSpan> lines = splitLines(layout.text());
  // The first line decides the file's line end. "REGEDIT4\r\n" has a 10-byte span and 8 bytes of
  // content, so it selects "\r\n". Converted text has no CRs left, so it keeps the layout's
  // default.
  if (!parsed.converted && !lines.empty() &&
      contentOf(layout.textOf(lines[0])).size() + 2 == lines[0].length) {
    layout.lineEnd = "\r\n";
  }
  // The header span is kept only for an unconverted REGEDIT4 file; with no stored header, Format
  // writes the header anew.
  if (ownHeader && !parsed.converted) layout.header = lines[0];
  Reader(parsed, std::move(lines)).read(hasHeader ? 1 : 0);
  return parsed;
}

std::string RegistryText::Format(const RegistryLayout& layout) {
  const std::string& lineEnd = layout.lineEnd;
  std::string text;
  // The extra room is for values and keys that have no source text.
  text.reserve(layout.text().size() + 4096);
  if (layout.header.empty()) {
    text += OwnHeader;
    text += lineEnd;
  } else {
    text += layout.textOf(layout.header);
  }
  // Adds a line end first whenever the text does not end in '\n', such as after a kept last line
  // that had none or after a header written without its end, so that pieces never run together.
  auto add = [&](std::string_view lines) {
    if (text.back() != '\n') text += lineEnd;
    text += lines;
  };
  for (const TextSpan& line : layout.preamble) add(layout.textOf(line));
  for (const RegistryKey& key : layout.keys()) {
    if (key.header().empty()) {
      // A new key gets a blank line before it unless one is there already. add("") still ends the
      // previous line.
      add(endsWithBlankLine(text) ? "" : lineEnd);
      text += "[" + key.path() + "]" + lineEnd;
    } else {
      add(layout.textOf(key.header()));
    }
    for (const RegistryEntry& entry : key.entries()) {
      if (!entry.text.empty()) {
        add(layout.textOf(entry.text));
      } else {
        // Entries without source text are new or changed; Format gives no end to their last line,
        // so one is added.
        add(RegistryValueText::Format(entry, lineEnd) + lineEnd);
      }
    }
    for (const TextSpan& line : key.trailer()) add(layout.textOf(line));
  }
  return text;
}

}  // namespace zelkora
