#pragma once
// The test implementations a Program needs besides its ports, loop and parallel port:
// the operator, the panel and tray, the small platform facilities, a registry in
// memory, the serial devices of the machine and the event log. Fixtures derive from it,
// so tests reach the fakes by their plain names.

#include "support/FakeClipboard.h"
#include "support/FakeSerialDevices.h"
#include "support/Fakes.h"
#include "support/MemoryRegistry.h"
#include "support/RecordingEventLog.h"

namespace zelkora::test {

struct FakeDesk {
  ScriptedOperator op;
  FakePanel panel;
  FakeTray tray;
  FakeProcess process;
  FakeSystemInfo system;
  FakeInstanceGuard instance;
  FakeShell shell;
  FakeAutostart autostart;
  FakeClipboard clipboard;
  MemoryRegistry registry;
  FakeSerialDevices serialDevices;
  RecordingEventLog eventLog;
};

}  // namespace zelkora::test
