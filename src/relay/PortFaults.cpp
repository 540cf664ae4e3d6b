/*
 * Turns a fatal port event into a stopped relay. It records the fault, traces and logs it, and
 * switches the relay off. It then either shows a message or runs the auto-restart countdown and
 * switches the relay back on when asked. IsFatal and MessageOf share one table: an event is fatal
 * exactly when it has a message.
 */
#include "relay/PortFaults.h"

#include "dialogs/AutoStartDialog.h"
#include "relay/RelayContext.h"
#include "relay/RelayControl.h"
#include "relay/RelayEvents.h"

namespace zelkora {

bool PortFaults::IsFatal(int commEvent) {
  return !MessageOf(commEvent).empty();
}

std::string PortFaults::MessageOf(int commEvent) {
  switch (commEvent) {
    case comm::comEventFrame:
      return "Произошла ошибка синхронизации !";
    case comm::comEventOverrun:
      return "Произошла перегрузка порта !";
    case comm::comEventRxOver:
      return "Произошло переполнение буфера приема !";
    case comm::comEventTxFull:
      return "Произошло переполнение буфера передачи !";
    case comm::comEventDCB:
      return "Ошибка при обмене DCB-блоками !";
    default:
      return {};
  }
}

void PortFaults::OnFault(int n, int commEvent) {
  RunState& r = ctx_.run;
  const std::string message = MessageOf(commEvent);
  // The latch is set first, so events still arriving are dropped by COM_OnComm while the fault is
  // handled. InEvent is cleared here because the event handler returns without clearing it.
  r.FaultLatch = true;
  r.InEvent = false;
  const std::string title =
      "Фатальная ошибка порта " + ctx_.settings.COM(n).DeviceName() + " ! Связь прервана!";
  // The title and message are joined by "\r".
  r.LastFault = title + "\r" + message;
  ctx_.trace.fault(n, commEvent, r.LastFault);
  ctx_.relayEvents.Fault(n, commEvent, message);
  // With FaultLatch set, cmdOFF_Click skips the drain and disconnects at once.
  ctx_.relayControl.cmdOFF_Click();
  // A drain that was started for closing has just ended the program.
  if (r.Closing) return;
  if (ctx_.settings.AutoStart) {
    AutoStartDialog dialog({ctx_.platform.loop, ctx_.settings, ctx_.run});
    // The countdown value passed is five times AutoStartTime, so 12 gives 60.
    ctx_.relayEvents.CountdownStarted(5 * ctx_.settings.AutoStartTime);
    ctx_.frontend.op.ShowModal(dialog);
    // The tray may have closed the program while the dialog counted: nothing to restart.
    const bool restart = r.RestartRequested && !r.Closing;
    ctx_.relayEvents.CountdownEnded(restart);
    // The request is cleared, so a later fault does not restart from a stale answer.
    r.RestartRequested = false;
    if (restart) ctx_.relayControl.cmdON_Click();
  } else {
    ctx_.frontend.op.MsgBox({message, MsgButtons::OK, MsgIcon::Critical, title});
  }
}

}  // namespace zelkora
