/*
 * Handles the events of both serial ports and moves data across: a receive event copies one port's
 * input into the other port's output, and a send event on a port pulls a block that was held back
 * on the opposite port. Pending(n) carries a block that did not fit from Receive over to a later
 * Send of its destination. InEvent is true while a handler runs, so the gauge timer skips its
 * refresh. FaultLatch stops all handling once a fault is taken. Line events go to the trace and to
 * ModemLines, and fatal errors go to PortFaults.
 */
#include "relay/DataPump.h"

#include "relay/ModemLines.h"
#include "relay/PortFaults.h"
#include "relay/RelayContext.h"
#include "relay/StatusDisplay.h"

namespace zelkora {

bool DataPump::relays(int n) const {
  // Duplex 0 relays both ways. Duplex 1 or 2 relays only data received on that port.
  return ctx_.settings.Duplex == 0 || ctx_.settings.Duplex == n;
}

void DataPump::COM_OnComm(int n) {
  RunState& r = ctx_.run;
  // After a fault, no event is handled until cmdON_Click clears the latch.
  if (r.FaultLatch) return;
  CommPort& port = ctx_.COM(n);
  // An event still on its way when the port closed belongs to a relay that is gone.
  if (!port.PortOpen()) return;
  r.InEvent = true;
  const int event = port.CommEvent();
  switch (event) {
    case comm::comEvReceive:
      Receive(n);
      break;
    case comm::comEvSend:
      Send(n);
      break;
    case comm::comEvCTS:
    case comm::comEvDSR:
    case comm::comEvCD:
    case comm::comEvRing:
      TraceLine(n, event);
      ctx_.modemLines.OnLineEvent(n, event);
      break;
    case comm::comEventFrame:
    case comm::comEventOverrun:
    case comm::comEventRxOver:
    case comm::comEventTxFull:
    case comm::comEventDCB:
      ctx_.portFaults.OnFault(n, event);
      return;  // clears InEvent itself
    case comm::comEventBreak:
      ctx_.trace.breakReceived(n);
      break;
    default:
      ctx_.trace.portEvent(n, event);
      break;
  }
  // Only the branches that break out reach this line. The fault branch leaves clearing InEvent to
  // OnFault.
  r.InEvent = false;
}

void DataPump::TraceLine(int n, int event) {
  TrafficTrace& trace = ctx_.trace;
  // Line states are not read at all when no trace is open.
  if (!trace.active()) return;
  CommPort& port = ctx_.COM(n);
  switch (event) {
    case comm::comEvCTS:
      trace.lineChanged(n, TrafficTrace::Line::CTS, port.CTSHolding());
      break;
    case comm::comEvDSR:
      trace.lineChanged(n, TrafficTrace::Line::DSR, port.DSRHolding());
      break;
    case comm::comEvCD:
      trace.lineChanged(n, TrafficTrace::Line::CD, port.CDHolding());
      break;
    default:
      // Ring has no held state, so it is recorded as true.
      trace.lineChanged(n, TrafficTrace::Line::Ring, true);
      break;
  }
}

void DataPump::Receive(int n) {
  RunState& r = ctx_.run;
  // During a drain, new input is no longer taken, so the drain only empties what is already
  // queued.
  if (!relays(n) || r.Draining || !r.RelayOn) return;
  // The block is marked pending before the room check, so a block that does not fit is picked up
  // by the destination's next send event.
  r.Pending(n) = true;
  CommPort& source = ctx_.COM(n);
  // 3 - n maps port 1 to 2 and port 2 to 1.
  CommPort& destination = ctx_.COM(3 - n);
  const auto room =
      static_cast<int16_t>(destination.OutBufferSize() - destination.OutBufferCount());
  if (room < source.InBufferCount()) return;
  const std::vector<uint8_t> block = source.Input();
  // The input buffer is emptied after reading, so the same bytes are not relayed twice.
  source.setInBufferCount(0);
  destination.Output(block);
  ctx_.trace.relayed(n, block);
  r.Pending(n) = false;
  r.Transferred(n) += static_cast<double>(block.size());
  ctx_.statusDisplay.RefreshCounters(false);
}

void DataPump::Send(int n) {
  RunState& r = ctx_.run;
  const int other = 3 - n;
  // Only a block that Receive held back on the other port is moved, and only when that direction
  // relays.
  if (!r.Pending(other) || !relays(other) || !r.RelayOn) return;
  CommPort& source = ctx_.COM(other);
  const std::vector<uint8_t> block = source.Input();
  source.setInBufferCount(0);
  ctx_.COM(n).Output(block);
  ctx_.trace.relayed(other, block);
  r.Pending(other) = false;
  r.Transferred(other) += static_cast<double>(block.size());
  ctx_.statusDisplay.RefreshCounters(false);
}

void DataPump::tmrBuffers_Timer() {
  // The refresh is skipped while a port event is being handled.
  if (!ctx_.run.InEvent) ctx_.statusDisplay.RefreshCounters(true);
}

}  // namespace zelkora
