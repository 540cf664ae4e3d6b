#pragma once
// The platform facilities one program runs on: Linux implementations in the program,
// test implementations in the tests.

#include <functional>
#include <memory>
#include <string>

#include "platform/Clipboard.h"
#include "platform/CommPort.h"
#include "platform/DesktopAutostart.h"
#include "platform/EventLog.h"
#include "platform/EventLoop.h"
#include "platform/InstanceGuard.h"
#include "platform/IoPorts.h"
#include "platform/ProcessControl.h"
#include "platform/Registry.h"
#include "platform/SerialDevices.h"
#include "platform/Shell.h"
#include "platform/SystemInfo.h"
#include "platform/TrafficTrace.h"

namespace zelkora {

struct PlatformServices {
  Registry& registry;
  EventLoop& loop;
  CommPort& com1;
  CommPort& com2;
  IoPorts& io;
  ProcessControl& process;
  SystemInfo& system;
  InstanceGuard& instance;
  Shell& shell;
  DesktopAutostart& autostart;
  Clipboard& clipboard;
  // The serial devices of the machine, and the record of what happened.
  SerialDevices& serialDevices;
  EventLog& eventLog;
  // Opens the traffic trace into a file; none where nothing can be traced.
  std::function<std::unique_ptr<TrafficTrace>(const std::string& path)> openTrace = {};

  // Serial port n (1 or 2).
  CommPort& COM(int n) const { return n == 1 ? com1 : com2; }
};

}  // namespace zelkora
