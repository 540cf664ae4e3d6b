#pragma once
// The program's own process: its scheduling class, and ending it.

#include <cstdlib>
#include <string>

namespace zelkora {

enum class PriorityClass { Idle, Normal, High, RealTime };

class ProcessControl {
 public:
  virtual ~ProcessControl() = default;
  // Requests the class. Where the system refuses it, the nearest class the process may have
  // is taken and one line on the error output says which class was asked for and which
  // was got.
  virtual void setPriorityClass(PriorityClass priority) = 0;
  // Ends the process at once with `status`, without any further step of the program.
  // (A test implementation throws instead, so that the test can go on.)
  virtual void exitNow(int status) = 0;
  // Writes one line to the process's error output, where a terminal or the session's log
  // sees it.
  virtual void writeError(const std::string& line) = 0;
  [[noreturn]] void end(int status) {
    exitNow(status);
    std::abort();
  }
};

}  // namespace zelkora
