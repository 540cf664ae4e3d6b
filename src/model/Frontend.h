#pragma once
// What the operator sees of one program: the boxes and dialogs, the control panel window
// and the tray icon, and the adapter description among the program's resources.

#include <functional>
#include <string>

#include "model/Operator.h"
#include "model/Panel.h"

namespace zelkora {

struct Frontend {
  Operator& op;
  Panel& panelWindow;
  TrayIcon& trayIcon;
  // The raw bytes of the adapter description (Windows-1251, CR LF), from the program's
  // resources; none when it is left empty.
  std::function<std::string()> adapterDescription = {};
};

}  // namespace zelkora
