/*
 * Switches the relay on, pauses it and switches it off. cmdON_Click configures and opens both
 * ports through Connect, then clears the run flags and lifts the break. cmdOFF_Click either starts
 * a drain, which tmrFLUSH finishes by calling it again once both output buffers are empty, or has
 * Disconnect close everything. Every Disconnect increments RelayEpoch. Steps that wait on a modal
 * box compare the epoch they began with, to learn whether the relay was stopped, and perhaps
 * restarted, meanwhile.
 */
#include "relay/RelayControl.h"

#include "adapter/basHardWare.h"
#include "model/PanelBusy.h"
#include "relay/ModemLines.h"
#include "relay/PortParameters.h"
#include "relay/RelayContext.h"
#include "relay/RelayEvents.h"
#include "relay/StartupShutdown.h"
#include "relay/StatusDisplay.h"

namespace zelkora {

bool RelayControl::OpenPort(int n, uint64_t epoch) {
  CommPort& port = ctx_.COM(n);
  const std::string name = ctx_.settings.COM(n).DeviceName();
  for (;;) {
    // Break is set around the open, so each port stays in break until cmdON_Click lifts it once
    // both ports are open.
    if (port.setBreak(true) && port.setPortOpen(true) && port.setBreak(true)) return true;
    ctx_.relayEvents.OpenFailed(n);
    const MsgAnswer answer = ctx_.frontend.op.MsgBox(
        {"Не удается открыть порт  " + name + " !!  Проверьте его параметры !",
         MsgButtons::RetryCancel, MsgIcon::Critical, "Ошибка при открытии порта " + name});
    // A fault handled while the question was open has closed the ports already (and may
    // even have restarted the relay): nothing of this attempt is left to act on.
    if (ctx_.run.RelayEpoch != epoch) return false;
    // Cancel closes whatever is already open, such as port 1 when port 2 fails.
    if (answer != MsgAnswer::Retry) {
      Disconnect();
      return false;
    }
  }
}

bool RelayControl::Connect() {
  Settings& s = ctx_.settings;
  PanelModel& m = ctx_.panelModel;
  // The epoch is captured before any step here can lead to a Disconnect.
  const uint64_t epoch = ctx_.run.RelayEpoch;
  PanelBusy busy(ctx_.frontend.panelWindow);
  for (int n = 1; n <= 2; ++n) {
    CommPort& port = ctx_.COM(n);
    const PortSettings& ps = s.COM(n);
    // Port is stored zero-based, so the device number is Port + 1.
    port.setCommPort(ps.Port + 1);
    double inSize = 0, outSize = 0;
    port.setSettings(ctx_.portParameters.PortSettingsText(n, 1, inSize, outSize));
    port.setHandshaking(ps.HandShake + 1);
    port.setDTREnable(ps.TrapDTR);
    // RTS is raised only when HandShake is 1.
    port.setRTSEnable(ps.HandShake == 1);
    port.setInBufferSize(static_cast<int16_t>(inSize));
    port.setOutBufferSize(static_cast<int16_t>(outSize));
    port.setInputLen(0);
    // Thresholds of 1 raise a receive event for each byte that arrives and a send event as the
    // output buffer drains.
    port.setRThreshold(1);
    port.setSThreshold(1);
    port.setInBufferCount(0);
    port.setOutBufferCount(0);
    // Min and value are equal, so each gauge starts empty. The max carries the same offset, so the
    // gauge's range equals the buffer size.
    m.proInBuffer(n).min = m.proInBuffer(n).value = 0.0001f;
    m.proInBuffer(n).max = static_cast<float>(inSize + 0.0001);
    m.proOutBuffer(n).min = m.proOutBuffer(n).value = 0.0001f;
    m.proOutBuffer(n).max = static_cast<float>(outSize + 0.0001);
    if (!OpenPort(n, epoch)) return false;
  }
  // A fault taken while the ports were opening shows as a latched fault or a changed epoch.
  if (ctx_.run.FaultLatch || ctx_.run.RelayEpoch != epoch) return false;
  if (s.HWUse) {
    const AdapterResult result = ctx_.adapter.InitAdapter();
    if (ctx_.run.RelayEpoch != epoch) {
      // Switched off underneath the detection: the fault handling has reported it.
      return false;
    }
    if (result == AdapterResult::AdapterStopped) {
      ctx_.frontend.op.MsgBox(
          {"Связь не была успешно установлена !", MsgButtons::OK, MsgIcon::Exclamation, ""});
      // A fault may have disconnected while the message was shown. In that case no second
      // Disconnect is made.
      if (ctx_.run.RelayEpoch == epoch) Disconnect();
      return false;
    }
  }
  for (int n = 1; n <= 2; ++n) {
    ctx_.run.Pending(n) = false;
    // Pending is always cleared so no old block is sent. The counters are zeroed only when
    // ResetCounters is set.
    if (s.ResetCounters) ctx_.run.Transferred(n) = 0;
  }
  ctx_.statusDisplay.RefreshCounters(false);
  return true;
}

void RelayControl::cmdON_Click() {
  // The on command of a relay that is on already (a restart racing a tray command) has
  // nothing to do: reconfiguring open ports would break the running relay.
  if (ctx_.run.RelayOn) return;
  if (!Connect()) return;
  RunState& r = ctx_.run;
  // The run flags are cleared only after Connect succeeded, so a failed start leaves any latch in
  // place.
  r.FaultLatch = r.Draining = r.Paused = r.InEvent = false;
  r.RelayOn = true;
  // The break is lifted on both ports only now, so traffic starts on both together.
  ctx_.COM(1).setBreak(false);
  ctx_.COM(2).setBreak(false);
  ctx_.trace.relay(TrafficTrace::Relay::On, ctx_.settings.COM(1).DeviceName(),
                   ctx_.settings.COM(2).DeviceName());
  ctx_.modemLines.RefreshLamps(1, false);
  ctx_.modemLines.RefreshLamps(2, false);
  ctx_.statusDisplay.RefreshStatus();
  ctx_.statusDisplay.RefreshCounters(false);
  ctx_.tmrBuffers.setEnabled(true);
  ctx_.relayEvents.Started();
}

void RelayControl::cmdPause_Click() {
  RunState& r = ctx_.run;
  if (!r.RelayOn) return;
  // A pause holds both ports in break, and resuming lifts it.
  r.Paused = !r.Paused;
  PanelBusy busy(ctx_.frontend.panelWindow);
  ctx_.COM(1).setBreak(r.Paused);
  ctx_.COM(2).setBreak(r.Paused);
  ctx_.trace.relay(r.Paused ? TrafficTrace::Relay::Pause : TrafficTrace::Relay::Resume);
  ctx_.statusDisplay.RefreshStatus();
  ctx_.statusDisplay.RefreshCounters(false);
  ctx_.relayEvents.PauseToggled();
}

void RelayControl::cmdOFF_Click() {
  RunState& r = ctx_.run;
  // A drain starts only with FlushingBUF set, the relay on, no drain running and no fault. The
  // second call, from tmrFLUSH, finds Draining set and disconnects.
  if (ctx_.settings.FlushingBUF && !r.Draining && !r.FaultLatch && r.RelayOn) {
    r.Draining = true;
    r.Paused = false;
    ctx_.COM(1).setBreak(false);
    ctx_.COM(2).setBreak(false);
    ctx_.tmrFLUSH.setEnabled(true);
    ctx_.trace.relay(TrafficTrace::Relay::Drain);
    ctx_.statusDisplay.RefreshStatus();
    ctx_.relayEvents.DrainStarted();
    return;
  }
  // Closing is read before Disconnect, because Disconnect resets the run flags.
  const bool closing = r.Closing;
  Disconnect();
  // Only the drain path of a close ends here with shutdown and unload.
  if (ctx_.settings.FlushingBUF && closing) {
    ctx_.startupShutdown.ShutDown();
    ctx_.frontend.panelWindow.unload();
  }
}

void RelayControl::tmrFLUSH_Timer() {
  // The timer keeps ticking until both output buffers are empty.
  if (ctx_.COM(2).OutBufferCount() == 0 && ctx_.COM(1).OutBufferCount() == 0) {
    ctx_.tmrFLUSH.setEnabled(false);
    cmdOFF_Click();
  }
}

void RelayControl::TraceDiscards() {
  TrafficTrace& trace = ctx_.trace;
  if (!trace.active()) return;
  // What was queued for sending was relayed last; what waits in an input buffer was
  // never relayed. Both are thrown away below.
  for (int n = 1; n <= 2; ++n) {
    CommPort& port = ctx_.COM(n);
    if (port.PortOpen() && port.OutBufferCount() > 0) {
      trace.unsent(n, static_cast<size_t>(port.OutBufferCount()));
    }
  }
  for (int n = 1; n <= 2; ++n) {
    CommPort& port = ctx_.COM(n);
    // Input() reads out what waits, so the bytes go to the trace before the buffers are cleared
    // below.
    if (port.PortOpen() && port.InBufferCount() > 0) trace.discarded(n, port.Input());
  }
}

void RelayControl::Disconnect() {
  RunState& r = ctx_.run;
  // The counters as the relay leaves them, before anything is reset.
  ctx_.relayEvents.Stopped();
  const bool wasOn = r.RelayOn;
  PanelBusy busy(ctx_.frontend.panelWindow);
  ctx_.tmrBuffers.setEnabled(false);
  ctx_.tmrFLUSH.setEnabled(false);
  // RestartRequested is cleared too, so no countdown answer outlives the relay.
  r.RelayOn = r.Paused = r.FaultLatch = r.Draining = r.RestartRequested = false;
  // The new epoch tells any step still waiting on a modal box that its relay is gone.
  ++r.RelayEpoch;
  // Discards are traced only for a relay that was on, and before the buffers are emptied below.
  if (wasOn) TraceDiscards();
  for (int n = 1; n <= 2; ++n) {
    CommPort& port = ctx_.COM(n);
    // The tag stops any ringing timer on its next tick.
    ctx_.tmrRing(n)->Tag = "Stop";
    port.setInBufferCount(0);
    port.setOutBufferCount(0);
    port.setRTSEnable(false);
    port.setDTREnable(false);
    port.setPortOpen(false);
  }
  if (wasOn) ctx_.trace.relay(TrafficTrace::Relay::Off);
  ctx_.adapter.ResetAdapter();
  ctx_.statusDisplay.RefreshCounters(true);
  // A reset darkens both ports' lamps, so one call covers both.
  ctx_.modemLines.RefreshLamps(1, true);
  ctx_.statusDisplay.RefreshStatus();
}

}  // namespace zelkora
