#pragma once
// The command line of a benchmark: "--name value" options, and flags without a value.

#include <functional>
#include <set>
#include <string>

#include "Process.h"

namespace zelkora::bench {

// Hands every option from argv[first] on to `take`, with its value ("" for one of
// `flags`); an option without its value ends the program with a message.
inline void ParseOptions(
    int argc, char** argv, int first, const std::set<std::string>& flags,
    const std::function<void(const std::string& option, const std::string& value)>& take) {
  for (int i = first; i < argc; ++i) {
    const std::string option = argv[i];
    if (flags.count(option) != 0) {
      take(option, "");
      continue;
    }
    if (i + 1 >= argc) Fail("option " + option + " wants a value");
    take(option, argv[++i]);
  }
}

}  // namespace zelkora::bench
