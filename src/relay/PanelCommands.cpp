#include "relay/PanelCommands.h"

#include "relay/PortParameters.h"
#include "relay/RelayContext.h"
#include "relay/RelayControl.h"
#include "relay/RelayEvents.h"
#include "relay/StatusDisplay.h"

namespace zelkora {

void PanelCommands::Form_Load() {
  ctx_.TrayReady = true;
}

void PanelCommands::Form_Activate() {
  Panel& panel = ctx_.frontend.panelWindow;
  if (!panel.isNormalState()) return;
  Settings& s = ctx_.settings;
  const Twips screen = panel.screenSize();
  if (s.PosMainX > screen.x || s.PosMainX < -500) s.PosMainX = 0;
  if (s.PosMainY > screen.y || s.PosMainY < -50) s.PosMainY = 0;
  panel.move({s.PosMainX, s.PosMainY});
}

void PanelCommands::Form_Deactivate() {
  Panel& panel = ctx_.frontend.panelWindow;
  if (!panel.isNormalState()) return;
  const Twips where = panel.position();
  ctx_.settings.PosMainX = where.x;
  ctx_.settings.PosMainY = where.y;
}

void PanelCommands::cmdHide_Click() {
  Form_Deactivate();
  // Without a notification area a hidden panel could never be brought back.
  if (ctx_.frontend.trayIcon.available()) {
    ctx_.frontend.panelWindow.hide();
  } else {
    ctx_.frontend.panelWindow.minimize();
  }
}

void PanelCommands::cmdConfig_Click() {
  ctx_.TrayReady = false;
  const Settings before = ctx_.settings;
  {
    ConfigDialog frmConfig(configContext());
    ctx_.frontend.op.ShowModal(frmConfig);
  }
  ctx_.relayEvents.SettingsApplied(before);
  ctx_.TrayReady = true;
  ctx_.frontend.panelWindow.render(ctx_.panelModel);
}

void PanelCommands::cmdAbout_Click() {
  RunState& r = ctx_.run;
  ctx_.TrayReady = false;
  bool pausedHere = false;
  if (r.RelayOn && !r.Paused) {
    ctx_.relayControl.cmdPause_Click();
    pausedHere = true;
  }
  const uint64_t epoch = r.RelayEpoch;
  {
    AboutDialog frmAbout(aboutContext());
    ctx_.frontend.op.ShowModal(frmAbout);
  }
  // Resume only the relay paused here: a fault while the box was open may have switched
  // it off (and a restart on again, unpaused); toggling then would pause a fresh relay or
  // act on closed ports.
  if (pausedHere && r.RelayEpoch == epoch && r.RelayOn && r.Paused)
    ctx_.relayControl.cmdPause_Click();
  ctx_.TrayReady = true;
  ctx_.frontend.panelWindow.render(ctx_.panelModel);
}

void PanelCommands::cmdHelp_Click() {
  RunNotepadDoc("Zelkora.txt");
}

void PanelCommands::RunNotepadDoc(const std::string& document) {
  ctx_.frontend.panelWindow.render(ctx_.panelModel);
  // The desktop answers later: the relay goes on meanwhile, and a failure is reported
  // when it is known.
  ctx_.platform.shell.open(document, [this, document](int answer) {
    if (answer == Shell::FileNotFound) {
      ctx_.frontend.op.MsgBox({"Файл невозможно открыть, так как он не существует!", MsgButtons::OK,
                               MsgIcon::Exclamation, document});
    } else if (answer == Shell::NoAssociation) {
      ctx_.frontend.op.MsgBox(
          {"Файл/URL невозможно открыть, так как его тип не ассоциирован ни с одной программой.",
           MsgButtons::OK, MsgIcon::Exclamation, document});
    }
    ctx_.frontend.panelWindow.render(ctx_.panelModel);
  });
  ctx_.frontend.panelWindow.render(ctx_.panelModel);
}

AboutDialog::Context PanelCommands::aboutContext() {
  return {ctx_.platform.system, ctx_.platform.clipboard, ctx_.frontend.op,
          [this](const std::string& document) { RunNotepadDoc(document); }};
}

ConfigDialog::Context PanelCommands::configContext() {
  return {ctx_.frontend.op,
          ctx_.settings,
          ctx_.run.IsNT,
          ctx_.frontend.adapterDescription,
          [this] {
            ctx_.portParameters.ApplySettings();
            ctx_.statusDisplay.RefreshStatus();
          },
          ctx_.comDevices,
          ctx_.platform.eventLog};
}

}  // namespace zelkora
