#pragma once
// What the relay engine and the panel and tray logic work on: the records, the panel's
// timers, the platform and the front end, the leaf modules below them, and one another.
// The program owns every part and hands its modules this view of them.

#include <cstdint>

#include "model/Frontend.h"
#include "model/PanelModel.h"
#include "model/PlatformServices.h"
#include "model/PortPair.h"
#include "model/RunState.h"
#include "model/Settings.h"
#include "platform/EventLoop.h"
#include "platform/TrafficTrace.h"

namespace zelkora {

class basHardWare;
class basRegMIRVO;
class mdlProcess;
class mdlRegistry;
class DataPump;
class ModemLines;
class PanelCommands;
class PortFaults;
class PortParameters;
class RelayEvents;
class ComDeviceDirectory;
class RelayControl;
class StartupShutdown;
class StatusDisplay;
class TrayMenu;

struct RelayContext {
  PlatformServices& platform;
  Frontend& frontend;

  Settings& settings;
  RunState& run;
  // State of the control panel window.
  PanelModel& panelModel;
  bool& TrayReady;
  bool& VersionShown;
  PortPair<int32_t>& RingTicks;

  // Timers of the control panel window.
  Timer& tmrBuffers;
  Timer& tmrFLUSH;
  PortPair<Timer*> tmrRing;

  // The traffic trace: nothing is traced until start-up has opened one into it.
  TraceSlot& trace;

  // Leaf modules.
  mdlRegistry& registryAccess;
  basRegMIRVO& settingsStore;
  mdlProcess& processPriority;
  basHardWare& adapter;

  // The relay's own modules.
  PortParameters& portParameters;
  StatusDisplay& statusDisplay;
  RelayControl& relayControl;
  DataPump& dataPump;
  ModemLines& modemLines;
  PortFaults& portFaults;
  PanelCommands& panelCommands;
  TrayMenu& trayMenu;
  StartupShutdown& startupShutdown;
  // The event log's lines about the relay.
  RelayEvents& relayEvents;
  // What each COM name opens on this machine.
  ComDeviceDirectory& comDevices;

  // Serial port n (1 or 2).
  CommPort& COM(int n) const { return platform.COM(n); }
};

}  // namespace zelkora
