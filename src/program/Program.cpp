#include "program/Program.h"

#include "platform/ComDevices.h"

namespace zelkora {

Program::Program(PlatformServices platformServices, Frontend frontendParts)
    : platform(platformServices),
      frontend(frontendParts),
      tmrBuffers(platform.loop.createTimer()),
      tmrFLUSH(platform.loop.createTimer()),
      tmrRing{platform.loop.createTimer(), platform.loop.createTimer()},
      comDevices(platform.registry, platform.serialDevices),
      relayEvents(platform.eventLog, settings, run,
                  [this](int com) { return ComDevicePath(platform.registry, com); }),
      context_{platform,
               frontend,
               settings,
               run,
               panelModel,
               TrayReady,
               VersionShown,
               RingTicks,
               *tmrBuffers,
               *tmrFLUSH,
               {tmrRing(1).get(), tmrRing(2).get()},
               trace,
               registryAccess,
               settingsStore,
               processPriority,
               adapter,
               portParameters,
               statusDisplay,
               relayControl,
               dataPump,
               modemLines,
               portFaults,
               panelCommands,
               trayMenu,
               startupShutdown,
               relayEvents,
               comDevices},
      registryAccess(platform.registry, frontend.op, platform.process),
      settingsStore({registryAccess, settings, run, frontend.op, platform.process, platform.system,
                     platform.autostart, frontend.panelWindow}),
      processPriority(platform.process),
      adapter({settings, run, platform.io, platform.loop, frontend.op, platform.com1, platform.com2,
               [this] { portParameters.ApplySettings(); }, platform.eventLog}),
      portParameters(context_),
      statusDisplay(context_),
      relayControl(context_),
      dataPump(context_),
      modemLines(context_),
      portFaults(context_),
      panelCommands(context_),
      trayMenu(context_),
      startupShutdown(context_) {
  tmrBuffers->setInterval(500);
  tmrBuffers->onTick = [this] { dataPump.tmrBuffers_Timer(); };
  tmrFLUSH->setInterval(25);
  tmrFLUSH->onTick = [this] { relayControl.tmrFLUSH_Timer(); };
  for (int n = 1; n <= 2; ++n) {
    Timer& ring = *tmrRing(n);
    ring.setInterval(250);
    ring.Tag = "Stop";
    ring.onTick = [this, n] { modemLines.tmrRing_Timer(n); };
  }
  comDevices.follow([this](const std::vector<SerialDeviceInfo>& before) {
    relayEvents.DevicesChanged(before, comDevices.devices());
  });
  platform.com1.OnComm = [this] { dataPump.COM_OnComm(1); };
  platform.com2.OnComm = [this] { dataPump.COM_OnComm(2); };
}

}  // namespace zelkora
