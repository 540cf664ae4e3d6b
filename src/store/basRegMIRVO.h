#pragma once
// Moves the whole settings record between memory and the registry: read once at start,
// written once at exit, together with the start-with-the-system entry.

#include <string>

#include "model/Operator.h"
#include "model/Panel.h"
#include "model/RunState.h"
#include "model/Settings.h"
#include "platform/DesktopAutostart.h"
#include "platform/ProcessControl.h"
#include "platform/Registry.h"
#include "platform/SystemInfo.h"
#include "store/mdlRegistry.h"

namespace zelkora {

class basRegMIRVO {
 public:
  static constexpr const char* SettingsParent = "SOFTWARE\\Devodovazar";
  static constexpr const char* SettingsName = "Zelkora";
  static constexpr const char* SettingsPath = "SOFTWARE\\Devodovazar\\Zelkora";
  static constexpr const char* RunPath = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
  static constexpr const char* RunValue = "Zelkora";

  // What the store uses of the program. IsNT keeps a stored HWUse from loading; the
  // panel's visibility is stored as LastCplON.
  struct Context {
    mdlRegistry& registry;
    Settings& settings;
    const RunState& run;
    Operator& op;
    ProcessControl& process;
    SystemInfo& system;
    DesktopAutostart& autostart;
    const Panel& panelWindow;
  };

  explicit basRegMIRVO(Context context) : ctx_(context) {}

  // Fills every field of the settings; ends the process when the registry cannot be used.
  void LoadSettings();
  // Writes every field and the autorun entry; ends the process when a key cannot be opened.
  void SaveSettings();
  // The command that starts this program automatically: the executable's folder, "/",
  // its file name, and " /a".
  std::string AutoRunCommand() const;

 private:
  // Stores what the update holds so far, tells of the failure and ends the program.
  [[noreturn]] void fail(const char* what);
  Context ctx_;
  HKEY hKey_ = 0;
  // The stored adapter choice was on, and only the missing port access turned it off.
  bool hwUseHeld_ = false;
};

}  // namespace zelkora
