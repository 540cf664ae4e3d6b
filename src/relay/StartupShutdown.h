#pragma once
// The program's entry and exit: start-up in its fixed order, the close request of the
// control panel, the shutdown sequence, and the orderly end on a termination signal.

#include <string>

namespace zelkora {

struct RelayContext;

class StartupShutdown {
 public:
  explicit StartupShutdown(RelayContext& context) : ctx_(context) {}

  // Whether the argument string marks an automatic start: exactly one of the six switches.
  static bool IsAutoStartSwitch(const std::string& arguments);
  // The text value under the settings key that names the traffic trace's file.
  static constexpr const char* TraceFileValue = "TraceFile";

  // Runs start-up. False when the program must not go on to its event loop: another
  // instance runs, or the program was closed while start-up waited for the operator (it
  // has shut down then). The caller ends at once, status 0. `traceFile`, when not empty,
  // is the trace's file in place of the settings' TraceFile.
  bool StartUp(const std::string& arguments, const std::string& traceFile = {});
  void DetectNT();
  // The close request of the control panel; `cancel` set refuses the close.
  void Form_QueryUnload(bool& cancel);
  void ShutDown();
  // A termination signal or the end of the desktop session: the relay off at once,
  // shutdown, settings saved, then the process ends with status 0. Nobody is there to
  // answer a message: a save that fails is told on the error output, and the status is 1.
  [[noreturn]] void Terminate();

  bool shutDownDone() const { return shutDownDone_; }

 private:
  // Opens the traffic trace into `traceFile`, or else the file the settings name, if any.
  void OpenTrace(const std::string& traceFile);
  RelayContext& ctx_;
  bool settingsLoaded_ = false;
  bool shutDownDone_ = false;
};

}  // namespace zelkora
