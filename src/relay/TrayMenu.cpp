/*
 * Keeps the tray menu's marks in step with RunState and the panel buttons, and turns tray clicks
 * and menu choices into the same RelayControl and PanelCommands calls the panel makes.
 * mnuTray_Click runs before each popup so the enabled flags in menu_, which Choose checks again,
 * match the current state.
 */
#include "relay/TrayMenu.h"

#include "relay/PanelCommands.h"
#include "relay/RelayContext.h"
#include "relay/RelayControl.h"

namespace zelkora {

void TrayMenu::mnuTray_Click() {
  const RunState& r = ctx_.run;
  const PanelModel& m = ctx_.panelModel;
  // While draining the relay is still on and not paused, so On stays checked.
  menu_.onChecked = r.RelayOn && !r.Paused;
  menu_.pauseChecked = r.Paused;
  menu_.pauseEnabled = r.RelayOn && !r.Draining;
  menu_.offChecked = !r.RelayOn;
  menu_.controlPanelChecked = ctx_.frontend.panelWindow.isVisible();
  menu_.configEnabled = m.cmdConfig;
  menu_.aboutEnabled = m.cmdAbout;
  menu_.helpEnabled = m.cmdHelp;
  // Close is refused while the relay runs and AutoClose is off, the case in which Form_QueryUnload
  // cancels a close anyway.
  menu_.closeEnabled = !(r.RelayOn && !ctx_.settings.AutoClose);
  ctx_.frontend.trayIcon.setMenuMarks(menu_);
}

bool TrayMenu::accepting() const {
  // Clicks are ignored while the panel window is disabled or before TrayReady is set.
  return ctx_.frontend.panelWindow.isEnabled() && ctx_.TrayReady;
}

void TrayMenu::Tray_MouseDown(int button) {
  if (!accepting() || button != 2) return;
  mnuTray_Click();
  Choose(ctx_.frontend.trayIcon.popupMenu(menu_));
  // A choice that closed the program leaves no window to focus.
  if (ctx_.run.Closing) return;
  if (ctx_.frontend.panelWindow.isEnabled() && ctx_.frontend.panelWindow.isVisible())
    ctx_.frontend.panelWindow.focus();
}

void TrayMenu::Tray_DblClick(int button) {
  if (!accepting() || button != 1) return;
  switch (ctx_.run.state()) {
    case RelayState::Off:
      ctx_.relayControl.cmdON_Click();
      break;
    case RelayState::Paused:
      ctx_.relayControl.cmdPause_Click();
      break;
    // Running and draining both go to off, so a double click during a drain calls the off command
    // again.
    default:
      ctx_.relayControl.cmdOFF_Click();
      break;
  }
}

void TrayMenu::Choose(TrayMenuItem item) {
  const RunState& r = ctx_.run;
  switch (item) {
    case TrayMenuItem::mnuTrayON:
      // Each item checks the state again, as it may have changed while the menu was open; On
      // resumes a paused relay instead of doing nothing.
      if (!r.RelayOn) {
        ctx_.relayControl.cmdON_Click();
      } else if (r.Paused) {
        ctx_.relayControl.cmdPause_Click();
      }
      break;
    case TrayMenuItem::mnuTrayPause:
      if (r.RelayOn && !r.Paused && !r.Draining) ctx_.relayControl.cmdPause_Click();
      break;
    case TrayMenuItem::mnuTrayOFF:
      if (r.RelayOn) ctx_.relayControl.cmdOFF_Click();
      break;
    case TrayMenuItem::mnuTrayControlPanel:
      if (ctx_.frontend.panelWindow.isVisible()) {
        ctx_.panelCommands.cmdHide_Click();
      } else {
        ctx_.frontend.panelWindow.showNormal();
      }
      break;
    case TrayMenuItem::mnuTrayConfig:
      if (menu_.configEnabled) ctx_.panelCommands.cmdConfig_Click();
      break;
    case TrayMenuItem::mnuTrayHelp:
      if (menu_.helpEnabled) ctx_.panelCommands.cmdHelp_Click();
      break;
    case TrayMenuItem::mnuTrayAbout:
      if (menu_.aboutEnabled) ctx_.panelCommands.cmdAbout_Click();
      break;
    case TrayMenuItem::mnuTrayClose:
      if (menu_.closeEnabled) ctx_.frontend.panelWindow.unload();
      break;
    case TrayMenuItem::None:
      break;
  }
}

}  // namespace zelkora
