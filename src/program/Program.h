#pragma once
// The one program context: the records, the two ports, the panel's timers, the platform
// and the operator interface, and the modules that act on them. main() creates one; tests
// create a fresh one per case with test implementations behind every interface.
//
// The composition root: it owns every part and wires them. The relay's modules see it
// through a RelayContext; the leaf modules and the dialogs get narrow contexts of what
// they use.

#include <cstdint>
#include <memory>

#include "adapter/basHardWare.h"
#include "model/Frontend.h"
#include "model/PanelModel.h"
#include "model/PlatformServices.h"
#include "model/PortPair.h"
#include "model/RunState.h"
#include "model/Settings.h"
#include "platform/ComDeviceDirectory.h"
#include "platform/EventLoop.h"
#include "relay/DataPump.h"
#include "relay/ModemLines.h"
#include "relay/PanelCommands.h"
#include "relay/PortFaults.h"
#include "relay/PortParameters.h"
#include "relay/RelayContext.h"
#include "relay/RelayControl.h"
#include "relay/RelayEvents.h"
#include "relay/StartupShutdown.h"
#include "relay/StatusDisplay.h"
#include "relay/TrayMenu.h"
#include "store/basRegMIRVO.h"
#include "store/mdlProcess.h"
#include "store/mdlRegistry.h"

namespace zelkora {

class Program {
 public:
  Program(PlatformServices platform, Frontend frontend);
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  PlatformServices platform;
  Frontend frontend;

  Settings settings;
  RunState run;

  // State of the control panel window.
  PanelModel panelModel;
  bool TrayReady = false;
  bool VersionShown = false;
  PortPair<int32_t> RingTicks;

  // Timers of the control panel window.
  std::unique_ptr<Timer> tmrBuffers;
  std::unique_ptr<Timer> tmrFLUSH;
  PortPair<std::unique_ptr<Timer>> tmrRing;

  // The traffic trace: nothing is traced until start-up has opened one into it.
  TraceSlot trace;
  // What each COM name opens on this machine, following devices that come and go.
  ComDeviceDirectory comDevices;
  // The event log's lines about the relay.
  RelayEvents relayEvents;

 private:
  // Declared before the modules, which are built on it.
  RelayContext context_;

 public:
  // Leaf modules.
  mdlRegistry registryAccess;
  basRegMIRVO settingsStore;
  mdlProcess processPriority;
  basHardWare adapter;

  // The relay's own modules.
  PortParameters portParameters;
  StatusDisplay statusDisplay;
  RelayControl relayControl;
  DataPump dataPump;
  ModemLines modemLines;
  PortFaults portFaults;
  PanelCommands panelCommands;
  TrayMenu trayMenu;
  StartupShutdown startupShutdown;
};

}  // namespace zelkora
