#pragma once
// Runs a tool of the system (a checker, a launcher) to its end and collects what it said.

#include <chrono>
#include <map>
#include <string>
#include <vector>

namespace zelkora::test {

struct CommandResult {
  int status = -1;     // the exit status; -1 when it did not end normally or in time
  std::string output;  // standard output and standard error together
};

// `argv[0]` is looked up in PATH; `environment` is added to this process's own. A command
// still running after `timeout` is killed.
CommandResult RunCommand(const std::vector<std::string>& argv,
                         const std::map<std::string, std::string>& environment = {},
                         std::chrono::milliseconds timeout = std::chrono::seconds(30));

}  // namespace zelkora::test
