/*
 * Builds the whole simulated world and gives tests the steps they share. The constructor wires
 * cables, drivers and observed ports into one Program and installs fallbacks for message boxes,
 * dialogs and the close request. start() then writes the settings, matches both far devices to
 * them and runs start-up, in that order; the other helpers act through the program or the
 * simulated hardware and measure in the loop's virtual time.
 */
#include "sim/support/World.h"

#include <gtest/gtest.h>

#include "platform/ComDevices.h"
#include "support/BytePattern.h"

namespace zelkora::sim {

// Any other driver gets a 16550, ServedPort1 included; there only port 2 is built here, since the
// constructor skips port 1.
std::unique_ptr<SimUart> World::MakeUart(Driver driver, SimLoop& loop, SimCableEnd& end) {
  if (driver == Driver::UsbSerial) return std::make_unique<SimUsbSerial>(loop, end);
  // A served port 1 leaves port 2 on the common hardware.
  return std::make_unique<Sim16550>(loop, end);
}

// Members are built in declaration order, so cables, drivers and served port exist before com1 and
// com2 refer to them, latch before io may bind to it, and program last.
World::World(IoPorts* ioPorts, const Windows* windows, Driver kind)
    : driver(kind),
      uart1(kind == Driver::ServedPort1 ? nullptr : MakeUart(kind, loop, modemLine.end(0))),
      uart2(MakeUart(kind, loop, korvaneLine.end(0))),
      served1(kind == Driver::ServedPort1 ? std::make_unique<SimServedPort>(loop, modemLine.end(0))
                                          : nullptr),
      com1(
          loop, [this](int com) { return ComDevicePath(registry, com); },
          served1 ? served1->device() : *uart1),
      com2(
          loop, [this](int com) { return ComDevicePath(registry, com); }, *uart2),
      io(ioPorts != nullptr ? *ioPorts : latch),
      program(PlatformServices{registry, loop, com1, com2, io, process, system, instance, shell,
                               autostart, clipboard, serialDevices, eventLog},
              windows != nullptr
                  ? Frontend{op, windows->panel, windows->tray, windows->adapterDescription}
                  : Frontend{op, panel, tray}) {
  // These stay in memory until start(), which writes them to the registry before the program loads
  // them.
  Settings& s = settings();
  s.LogoType = 0;
  s.NonFirstRun = true;
  op.defaultMessage = [this](const Message& message) {
    // MsgBox records a box before calling this handler, so the count includes the current one: the
    // 201st box in a run gets Cancel and fails the test.
    if (op.messages.size() > MessageLimit) {
      ADD_FAILURE() << "the program keeps asking: " << message.text;
      return MsgAnswer::Cancel;
    }
    return test::ScriptedOperator::DefaultAnswer(message);
  };
  // A dialog's loop also ends when the program's window has closed.
  op.defaultDialog = [this](ModalDialog& dialog) {
    if (!loop.runUntil([&] { return dialog.closed() || windowClosed_; }, 3600 * 1000)) {
      ADD_FAILURE() << "a modal dialog stayed open for an hour";
    }
  };
  // The window's close request: the handler may refuse; otherwise the window closes.
  panel.onUnload = [this] {
    // Once set, windowClosed_ stays true; a later refused request does not clear it.
    bool cancel = false;
    program.startupShutdown.Form_QueryUnload(cancel);
    if (!cancel) windowClosed_ = true;
  };
}

void World::storeSettings() {
  // The keys a previous run leaves behind, then every setting as it stands.
  registry.setDword(basRegMIRVO::SettingsPath, "NonFirstRun", 0);
  registry.setString(basRegMIRVO::RunPath, basRegMIRVO::RunValue, "");
  program.settingsStore.SaveSettings();
  // Saving marks the first run as done and records the panel as it is now; put back
  // what the settings say.
  registry.setDword(basRegMIRVO::SettingsPath, "NonFirstRun", settings().NonFirstRun ? 1 : 0);
  registry.setDword(basRegMIRVO::SettingsPath, "LastCplON", settings().LastCplON ? 1 : 0);
  // With a served port 1, the Ports key maps port 1's device name to the simulated server's
  // address.
  if (served1) {
    registry.setString("SOFTWARE\\Devodovazar\\Zelkora\\Ports", settings().COM(1).DeviceName(),
                       SimServedPort::Address());
  }
  // Clearing these leaves a test seeing only what the program writes from start-up on.
  autostart.entries.clear();
  registry.clearWrites();
}

void World::matchDevicesToSettings() {
  for (int n = 1; n <= 2; ++n) {
    // When the settings text does not parse, the device keeps its previous format and only its
    // flow control is set.
    const auto line = LineSettings::parse(program.portParameters.PortSettingsText(n, 1));
    if (line) {
      // Stop bits are stored in halves: stopHalfBits 3 gives 1.5, 2 gives 1.
      device(n).setFormat(
          {static_cast<int32_t>(line->baud), line->dataBits, line->stopHalfBits / 2.0});
    }
    // HandShake 1 gives hardware flow; every other value, 0 included, gives software flow.
    device(n).setFlowControl(settings().COM(n).HandShake == 1 ? SimSerialDevice::Flow::Hardware
                                                              : SimSerialDevice::Flow::Software);
  }
}

void World::wireAdapter(SimAdapter& adapter) {
  korvaneLine.setDtrDrivesCd(false);
  adapter.onPort2Lines = [this](bool carrier, bool ring) {
    // Both cable ends get the same inputs, so port 2 and the terminal see the adapter's carrier
    // and ring alike.
    for (int i = 0; i < 2; ++i) {
      korvaneLine.end(i).setExtraInput(Signal::CD, carrier);
      korvaneLine.end(i).setExtraInput(Signal::RI, ring);
    }
  };
}

bool World::start(const std::string& arguments) {
  storeSettings();
  matchDevicesToSettings();
  return program.startupShutdown.StartUp(arguments);
}

bool World::on() {
  program.relayControl.cmdON_Click();
  return run().RelayOn;
}

bool World::click(Button button) {
  // A click counts only when the panel is enabled and the model, read before the handler runs,
  // enables that button.
  const PanelModel& m = model();
  if (!panel.isEnabled()) return false;
  switch (button) {
    case Button::ON:
      if (!m.cmdON) return false;
      program.relayControl.cmdON_Click();
      break;
    case Button::Pause:
      if (!m.cmdPause) return false;
      program.relayControl.cmdPause_Click();
      break;
    case Button::OFF:
      if (!m.cmdOFF) return false;
      program.relayControl.cmdOFF_Click();
      break;
  }
  return true;
}

bool World::fault(int n, int code) {
  SimUart& u = uart(n);
  switch (code) {
    case comm::comEventFrame:
      u.receiveWithError(SimUart::LineError::Frame);
      return true;
    case comm::comEventOverrun:
      u.receiveWithError(SimUart::LineError::Overrun);
      return true;
    case comm::comEventRxOver:
      u.receiveWithError(SimUart::LineError::BufferOverrun);
      return true;
    case comm::comEventRxParity:
      u.receiveWithError(SimUart::LineError::Parity);
      return true;
    case comm::comEventBreak:
      u.receiveWithError(SimUart::LineError::Break);
      return true;
    case comm::comEventDCB:
      u.hangUp();
      return true;
    case comm::comEventTxFull:
      // One byte more than the buffer holds: an OutBufferSize of 512 sends 513 bytes.
      port(n).Output(std::vector<uint8_t>(static_cast<size_t>(port(n).OutBufferSize()) + 1, 'x'));
      return true;
    default:
      return false;
  }
}

void World::expectRelaying() {
  // Old traffic must drain first, or it could make up the expected 100 bytes.
  ASSERT_TRUE(runUntil([&] { return modem.waiting() + terminal.waiting() == 0; }, 60000));
  advance(1000);  // what was on its way has arrived
  const size_t down = terminal.receivedBytes.size();
  const size_t up = modem.receivedBytes.size();
  modem.send(pattern(100, 3));
  terminal.send(pattern(100, 4));
  advance(1000);
  EXPECT_EQ(terminal.receivedBytes.size(), down + 100);
  EXPECT_EQ(modem.receivedBytes.size(), up + 100);
}

int64_t World::ringAndWait(int ms) {
  const int64_t start = loop.nowMs();
  modem.ring(ms);
  // Port 1's ring timer becoming enabled is taken as the report; the 10 s limit is loop time.
  if (!loop.runUntil([this] { return program.tmrRing(1)->enabled(); }, 10000)) return -1;
  return loop.nowMs() - start;
}

std::vector<int64_t> World::ringEdgesAtPort2(int ms) {
  const int64_t start = loop.nowMs();
  std::vector<int64_t> edges;
  bool last = terminal.end().input(Signal::RI);
  // Edge times are multiples of 10 and a pulse shorter than a step can be missed; ms 25 takes
  // three steps, 30 ms.
  for (int passed = 0; passed < ms; passed += 10) {
    advance(10);
    const bool now = terminal.end().input(Signal::RI);
    if (now != last) edges.push_back(loop.nowMs() - start);
    last = now;
  }
  return edges;
}

bool World::requestClose() {
  panel.unload();
  return windowClosed_;
}

std::vector<uint8_t> World::pattern(size_t count, uint32_t seed, bool noFlowBytes) {
  std::vector<uint8_t> bytes = test::bytePattern(count, seed);
  // Raising each flow byte by one keeps the length; with the usual 0x11 and 0x13 this gives 0x12
  // and 0x14, neither a flow byte.
  if (noFlowBytes) {
    for (uint8_t& b : bytes) {
      if (b == XON || b == XOFF) ++b;
    }
  }
  return bytes;
}

}  // namespace zelkora::sim
