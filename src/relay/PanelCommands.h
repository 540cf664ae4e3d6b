#pragma once
// The control panel's own buttons and window events, callable whether the panel is
// visible or not; the tray menu calls the same operations.

#include <string>

#include "dialogs/AboutDialog.h"
#include "dialogs/ConfigDialog.h"

namespace zelkora {

struct RelayContext;

class PanelCommands {
 public:
  explicit PanelCommands(RelayContext& context) : ctx_(context) {}

  void Form_Load();
  // Moves the window to the stored position (corrected when off the screen).
  void Form_Activate();
  // Records the window position.
  void Form_Deactivate();
  void cmdHide_Click();
  void cmdConfig_Click();
  void cmdAbout_Click();
  void cmdHelp_Click();
  // Opens a document or an address through the desktop; warns when it cannot.
  void RunNotepadDoc(const std::string& document);

  // What the About box and the settings dialog get of the program.
  AboutDialog::Context aboutContext();
  ConfigDialog::Context configContext();

 private:
  RelayContext& ctx_;
};

}  // namespace zelkora
