#include "relay/StartupShutdown.h"

#include <array>

#include "adapter/basHardWare.h"
#include "dialogs/SplashDialog.h"
#include "model/Texts.h"
#include "platform/ComDevices.h"
#include "relay/ModemLines.h"
#include "relay/PanelCommands.h"
#include "relay/PortParameters.h"
#include "relay/RelayContext.h"
#include "relay/RelayControl.h"
#include "relay/StatusDisplay.h"
#include "store/basRegMIRVO.h"
#include "store/mdlRegistry.h"

namespace zelkora {

bool StartupShutdown::IsAutoStartSwitch(const std::string& arguments) {
  static constexpr std::array<const char*, 6> kSwitches{"/A", "/a", "-A", "-a", "a", "A"};
  for (const char* s : kSwitches) {
    if (arguments == s) return true;
  }
  return false;
}

void StartupShutdown::DetectNT() {
  ctx_.run.IsNT = !ctx_.platform.system.directPortAccessAvailable();
}

bool StartupShutdown::StartUp(const std::string& arguments, const std::string& traceFile) {
  RunState& r = ctx_.run;
  Settings& s = ctx_.settings;
  r.AutoStartSwitch = IsAutoStartSwitch(arguments);
  if (!ctx_.platform.instance.acquire(texts::InstanceMarker)) return false;
  DetectNT();
  ctx_.panelCommands.Form_Load();
  r.FaultLatch = r.RelayOn = r.Paused = r.Closing = r.InEvent = r.RestartRequested = false;
  ctx_.settingsStore.LoadSettings();
  settingsLoaded_ = true;
  OpenTrace(traceFile);
  ctx_.panelCommands.Form_Activate();
  ctx_.portParameters.ApplySettings();
  ctx_.statusDisplay.RefreshCounters(false);
  ctx_.modemLines.RefreshLamps(1, true);

  bool relayOn = false;
  bool panelShown = false;
  if (r.AutoStartSwitch) {
    relayOn = s.AutoMeON;
    panelShown = s.AutoCplON;
  } else {
    relayOn = s.MeON;
    panelShown = s.SaveCplON ? s.LastCplON : s.CplON;
  }
  // Without a notification area the panel is the only way to reach the program.
  if (!ctx_.frontend.trayIcon.available()) panelShown = true;

  if (s.LogoType == 2 || (s.LogoType == 1 && !r.AutoStartSwitch)) {
    SplashDialog splash({ctx_.platform.loop, ctx_.TrayReady, ctx_.panelCommands.aboutContext()});
    ctx_.frontend.op.ShowModal(splash);
    // The program may have been closed while the splash was up: start-up ends there.
    if (r.Closing) return !shutDownDone_;
  }
  ctx_.statusDisplay.RefreshStatus();
  if (panelShown) {
    ctx_.frontend.panelWindow.showNormal();
  } else {
    ctx_.frontend.panelWindow.hide();
  }
  ctx_.frontend.trayIcon.setInTray(true);
  if (!s.NonFirstRun) {
    ctx_.frontend.op.MsgBox(
        {texts::FirstRunText, MsgButtons::OK, MsgIcon::Exclamation, texts::FirstRunTitle});
    // The tray is live while the greeting is up: "Закрыть" there ends the program, and
    // nothing of the start-up may follow (least of all switching the relay on).
    if (r.Closing) return !shutDownDone_;
  }
  if (relayOn) ctx_.relayControl.cmdON_Click();
  // A close confirmed inside the on command (its boxes) may have ended the program too.
  return !shutDownDone_;
}

void StartupShutdown::Form_QueryUnload(bool& cancel) {
  RunState& r = ctx_.run;
  const Settings& s = ctx_.settings;
  cancel = false;
  if (!r.RelayOn) {
    ShutDown();
    return;
  }
  if (r.Draining && s.AutoClose) {
    r.Closing = true;
    cancel = true;
    return;
  }
  if (!s.AutoClose) {
    cancel = true;
    return;
  }
  if (s.AutoCloseEnsure) {
    bool pausedHere = false;
    if (!r.Paused) {
      ctx_.relayControl.cmdPause_Click();
      pausedHere = true;
    }
    const uint64_t epoch = r.RelayEpoch;
    const MsgAnswer answer = ctx_.frontend.op.MsgBox(
        {texts::CloseQuestion, MsgButtons::OKCancel, MsgIcon::Question, texts::CloseTitle});
    if (r.RelayEpoch != epoch) {
      // The relay went off while the question was open (a port fault): closing now
      // is closing a stopped relay.
      if (answer == MsgAnswer::OK && !r.RelayOn) {
        ShutDown();
      } else {
        cancel = true;
      }
      return;
    }
    if (answer != MsgAnswer::OK) {
      if (pausedHere && r.Paused) ctx_.relayControl.cmdPause_Click();
      cancel = true;
      return;
    }
  }
  r.Closing = true;
  ctx_.relayControl.cmdOFF_Click();
  if (s.FlushingBUF && r.RelayOn) {
    cancel = true;
    return;
  }
  ShutDown();
}

void StartupShutdown::ShutDown() {
  ctx_.run.Closing = true;
  ctx_.panelCommands.Form_Deactivate();
  ctx_.adapter.ResetAdapter();
  ctx_.settingsStore.SaveSettings();
  ctx_.frontend.trayIcon.setInTray(false);
  shutDownDone_ = true;
}

void StartupShutdown::OpenTrace(const std::string& traceFile) {
  if (!ctx_.platform.openTrace) return;
  const std::string path =
      !traceFile.empty()
          ? traceFile
          : RegistryText(ctx_.platform.registry, basRegMIRVO::SettingsPath, TraceFileValue);
  if (!path.empty()) ctx_.trace.open(ctx_.platform.openTrace(path));
}

void StartupShutdown::Terminate() {
  // The registry has already failed: nothing can be saved, and the end is a failure.
  if (ctx_.registryAccess.fatal()) ctx_.platform.process.end(1);
  ctx_.registryAccess.setUnattended();
  RunState& r = ctx_.run;
  r.Closing = true;
  if (r.RelayOn) ctx_.relayControl.Disconnect();
  // The process ends without unwinding, also when the save fails: the trace is written
  // out and closed here, before the save.
  ctx_.trace.close();
  if (settingsLoaded_) ShutDown();
  ctx_.platform.process.end(0);
}

}  // namespace zelkora
