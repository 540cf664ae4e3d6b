/*
 * Keeps the panel's modem-line lamps in step with the ports and drives ring signalling. Line
 * events passed on by DataPump refresh the lamps. A carrier change is reported and, for port 1
 * with the adapter carrying DCD, mirrored to the adapter. A ring starts that port's ring timer
 * and, when the adapter carries RI, the other port's timer as well. Each tick toggles the RI lamp
 * until 20 ticks or a "Stop" tag ends it, and Disconnect sets that tag to end any ringing.
 */
#include "relay/ModemLines.h"

#include "adapter/basHardWare.h"
#include "relay/RelayContext.h"
#include "relay/RelayEvents.h"

namespace zelkora {

void ModemLines::RefreshLamps(int port, bool reset) {
  PanelModel& m = ctx_.panelModel;
  if (reset) {
    // Reset darkens the lamps of both ports, whatever port is passed.
    for (auto& lamps : m.lamps) lamps.fill(false);
  } else {
    CommPort& c = ctx_.COM(port);
    auto& lamps = m.lamps(port);
    lamps[LampCD] = c.CDHolding();
    lamps[LampCTS] = c.CTSHolding();
    lamps[LampRTS] = c.RTSEnable();
    lamps[LampDSR] = c.DSRHolding();
    lamps[LampDTR] = c.DTREnable();
  }
  ctx_.frontend.panelWindow.render(m);
}

void ModemLines::StartRing(int n) {
  Timer& timer = *ctx_.tmrRing(n);
  // Clearing the tag cancels an earlier "Stop", so the timer blinks again.
  timer.Tag.clear();
  timer.setEnabled(true);
}

void ModemLines::OnLineEvent(int n, int commEvent) {
  const Settings& s = ctx_.settings;
  switch (commEvent) {
    case comm::comEvCTS:
    case comm::comEvDSR:
      RefreshLamps(n, false);
      break;
    case comm::comEvCD:
      // While the adapter is busy, carrier changes are ignored entirely, lamps included.
      if (ctx_.run.AdapterBusy) return;
      ctx_.relayEvents.CarrierChanged(n, ctx_.COM(n).CDHolding());
      RefreshLamps(n, false);
      if (n == 1 && s.HWUse && s.adapterCarriesDCD()) {
        ctx_.adapter.SetAdapterLine(AdapterLine::DCD, ctx_.COM(1).CDHolding());
      }
      break;
    case comm::comEvRing:
      ctx_.relayEvents.Ring(n);
      StartRing(n);
      if (s.HWUse && s.adapterCarriesRI()) StartRing(3 - n);
      break;
    default:
      break;
  }
}

void ModemLines::tmrRing_Timer(int k) {
  Timer& timer = *ctx_.tmrRing(k);
  int32_t& ticks = ctx_.RingTicks(k);
  bool& lamp = ctx_.panelModel.lamps(k)[LampRI];
  // Twenty ticks give ten on and off blinks. Resetting ticks lets the next ring start again from
  // tick 0.
  if (timer.Tag == "Stop" || ticks >= 20) {
    timer.setEnabled(false);
    timer.Tag = "Stop";
    ticks = 0;
    lamp = false;
    ctx_.frontend.panelWindow.render(ctx_.panelModel);
    return;
  }
  lamp = !lamp;
  const Settings& s = ctx_.settings;
  if (k == 1 && s.HWUse && s.adapterCarriesRI()) {
    // The adapter's RI pulse is raised on tick 0 and dropped on tick 3, so it lasts three ticks.
    if (ticks == 0) ctx_.adapter.SetAdapterLine(AdapterLine::RI, true);
    if (ticks == 3) ctx_.adapter.SetAdapterLine(AdapterLine::RI, false);
    ctx_.adapter.SetAdapterLine(AdapterLine::RingLamp, lamp);
  }
  ++ticks;
  ctx_.frontend.panelWindow.render(ctx_.panelModel);
}

}  // namespace zelkora
