#pragma once
// The program's command line. Options follow the usual Linux conventions ("--name",
// "--name=value" or "--name value", "--" ends the options); the words that are not
// options are joined by blanks into the argument string that start-up looks at, so "/a"
// and its five other spellings keep marking an automatic start. A request that only
// prints (--help, --version, --ports) or a mistake ends the program before it touches
// its settings, its instance lock or the display.
//
// Options are rows of one table (CommandLine.cpp); the usage text is made from it.

#include <string>
#include <vector>

namespace zelkora {

class CommandLine {
 public:
  enum class Request { Run, Help, Version, Ports, Invalid };

  // The words after the program name.
  static CommandLine Parse(const std::vector<std::string>& words);
  static CommandLine Parse(int argc, char** argv);

  // The --help text; `settingsPath` is the settings file this start would use.
  static std::string Usage(const std::string& settingsPath);

  Request request = Request::Run;
  bool verbose = false;
  // The file of the traffic trace (--trace); empty when the settings decide.
  std::string traceFile;
  // The words that are not options, joined by blanks ("/a" for an automatic start).
  std::string startArguments;
  // One line saying what is wrong, for Invalid.
  std::string error;
};

}  // namespace zelkora
