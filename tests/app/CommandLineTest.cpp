// The command line: what each combination of words asks for, and the usage made from the
// option table.

#include "app/CommandLine.h"

#include <gtest/gtest.h>

namespace zelkora {
namespace {

using Request = CommandLine::Request;

// Each row gives the words and every field of the parse they must produce.
TEST(CommandLine, WhatTheWordsAskFor) {
  struct Case {
    std::vector<std::string> words;
    Request request;
    bool verbose;
    std::string startArguments;
    std::string error;
    // Defaults to empty so that rows without a trace option can leave it out.
    std::string traceFile = {};
  };
  // Rules the rows pin down. Options are case sensitive. An unknown or malformed option makes the
  // whole line Invalid, even after --help. --version wins over a later --help. -- turns the rest
  // into start words. Leftover words join with one space. --trace takes the next word as its file
  // even when it looks like an option, the last --trace wins, and an empty file is an error.
  const Case cases[] = {
      {{}, Request::Run, false, "", ""},
      // The six spellings of the automatic start reach start-up as they are.
      {{"/a"}, Request::Run, false, "/a", ""},
      {{"-A"}, Request::Run, false, "-A", ""},
      {{"a"}, Request::Run, false, "a", ""},
      {{"--verbose", "/a"}, Request::Run, true, "/a", ""},
      {{"/a", "--verbose"}, Request::Run, true, "/a", ""},
      // Other words make a plain start, as before.
      {{"/a", "x"}, Request::Run, false, "/a x", ""},
      {{"-"}, Request::Run, false, "-", ""},
      {{"--", "--help"}, Request::Run, false, "--help", ""},
      {{"--help"}, Request::Help, false, "", ""},
      {{"-h"}, Request::Help, false, "", ""},
      {{"--version"}, Request::Version, false, "", ""},
      {{"--ports", "--verbose"}, Request::Ports, true, "", ""},
      {{"--version", "--help"}, Request::Version, false, "", ""},
      {{"--frobnicate"}, Request::Invalid, false, "", "неизвестный параметр «--frobnicate»"},
      {{"--help", "-x"}, Request::Invalid, false, "", "неизвестный параметр «-x»"},
      {{"--ports=all"}, Request::Invalid, false, "", "параметр «--ports» не принимает значения"},
      {{"--Help"}, Request::Invalid, false, "", "неизвестный параметр «--Help»"},
      // The trace's file, in both spellings; a value that looks like an option is a file.
      {{"--trace", "/tmp/z.trace", "/a"}, Request::Run, false, "/a", "", "/tmp/z.trace"},
      {{"/a", "--trace=/tmp/a b"}, Request::Run, false, "/a", "", "/tmp/a b"},
      {{"--trace", "--verbose"}, Request::Run, false, "", "", "--verbose"},
      {{"--trace=x", "--trace", "y"}, Request::Run, false, "", "", "y"},
      {{"--trace"}, Request::Invalid, false, "", "параметру «--trace» нужно значение ФАЙЛ"},
      {{"--trace="}, Request::Invalid, false, "", "параметру «--trace» нужно значение ФАЙЛ"},
      {{"--trace", ""}, Request::Invalid, false, "", "параметру «--trace» нужно значение ФАЙЛ"},
  };
  for (const Case& c : cases) {
    std::string shown;
    // Brackets around each word make empty words and spaces visible in failure messages.
    for (const std::string& w : c.words) shown += "[" + w + "]";
    const CommandLine line = CommandLine::Parse(c.words);
    EXPECT_EQ(line.request, c.request) << shown;
    EXPECT_EQ(line.verbose, c.verbose) << shown;
    EXPECT_EQ(line.startArguments, c.startArguments) << shown;
    EXPECT_EQ(line.error, c.error) << shown;
    EXPECT_EQ(line.traceFile, c.traceFile) << shown;
  }
}

TEST(CommandLine, UsageNamesEveryOptionTheSwitchAndTheSettingsFile) {
  // The settings path passed in must appear on its own line in the usage.
  const std::string usage = CommandLine::Usage("/home/op/.config/zelkora/registry.reg");
  for (const char* wanted :
       {"  /a  ", "  --ports  ", "  --verbose  ", "  --trace ФАЙЛ  ", "  -h, --help  ",
        "  --version  ", "$ZELKORA_REGISTRY", "  /home/op/.config/zelkora/registry.reg\n"}) {
    EXPECT_NE(usage.find(wanted), std::string::npos) << wanted << "\n" << usage;
  }
  // The descriptions start in one column.
  EXPECT_EQ(usage.find("  --ports               показать"), usage.find("  --ports"));
  EXPECT_EQ(usage.find("  -h, --help            эта справка"), usage.find("  -h, --help"));
  EXPECT_EQ(usage.find("  --trace ФАЙЛ          записывать"), usage.find("  --trace"));
}

}  // namespace
}  // namespace zelkora
