#pragma once
// The text of a registry export file, in the program's own form (REGEDIT4, UTF-8):
//
//   REGEDIT4
//
//   [HKEY_LOCAL_MACHINE\SOFTWARE\Devodovazar\Zelkora]
//   "LogoType"=dword:00000002
//
// with values as RegistryValueText writes them. Reading also takes the export format of
// the system the layout comes from ("Windows Registry Editor Version 5.00", UTF-16LE with a
// byte-order mark, or UTF-8); such a file is written back in the program's own form.
//
// Reading keeps every line it does not understand (remarks, damaged values, a second
// definition of a value, a section header it cannot read and what follows it) verbatim in
// its place, and every value with the text it was read from. Writing the content back so
// changes only the lines of values that were changed or added: those follow the file's
// line ends; a new value goes after its key's last line, a new key at the end.

#include <string>
#include <string_view>

#include "platform/RegistryLayout.h"

namespace zelkora {

class RegistryText {
 public:
  struct Parsed {
    RegistryLayout layout;
    bool keptVerbatim = false;  // some line was not understood, or not kept in its place
    bool converted = false;     // not in the program's own form: a rewrite changes its form
  };

  // Takes the bytes: the layout keeps them as its text.
  static Parsed Parse(std::string bytes);
  static std::string Format(const RegistryLayout& layout);
};

}  // namespace zelkora
