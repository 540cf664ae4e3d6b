#pragma once
// One whole program in the simulated world: port 1 (the modem side) on a straight cable to
// a modem, port 2 on a null-modem cable to the device on the Korvane side, each port the
// one the program ships over a simulated UART driver (16550-like or USB-like) or port 1 on
// a device server reached over the simulated network (RFC 2217), the fakes
// of the operator, panel, tray and platform, a registry in memory, and the program context
// built on all of them. Everything runs in the virtual time of one SimLoop.
//
// Settings changed before start() are what the registry holds when the program loads
// them. Message boxes get their default answer and modal dialogs run the loop until they
// close, unless a test scripts the operator.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "program/Program.h"
#include "sim/support/ObservedPort.h"
#include "sim/support/Sim16550.h"
#include "sim/support/SimAdapter.h"
#include "sim/support/SimCable.h"
#include "sim/support/SimLoop.h"
#include "sim/support/SimModem.h"
#include "sim/support/SimServedPort.h"
#include "sim/support/SimTerminal.h"
#include "sim/support/SimUsbSerial.h"
#include "support/FakeDesk.h"
#include "support/Stubs.h"

namespace zelkora::sim {

class World : public test::FakeDesk {
 public:
  enum class Button { ON, Pause, OFF };
  // The hardware below both ports. ServedPort1: port 1 is COM1 mapped to a device server
  // whose UART is on the modem line; port 2 is on a 16550.
  enum class Driver { Uart16550, UsbSerial, ServedPort1 };
  // Message boxes answered by default before the world decides that a loop never ends.
  static constexpr size_t MessageLimit = 200;

  // The program's real windows, for widget tests, in place of the fake panel and tray.
  struct Windows {
    Panel& panel;
    TrayIcon& tray;
    std::function<std::string()> adapterDescription;
  };

  // `io`: the parallel port to use instead of the plain latch.
  explicit World(IoPorts* io = nullptr, const Windows* windows = nullptr,
                 Driver driver = Driver::Uart16550);
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  const Driver driver;
  SimLoop loop;
  SimCable modemLine{loop, SimCable::Wiring::Straight};
  SimCable korvaneLine{loop, SimCable::Wiring::NullModem};
  std::unique_ptr<SimUart> uart1;  // none when port 1 is served
  std::unique_ptr<SimUart> uart2;
  std::unique_ptr<SimServedPort> served1;  // only when port 1 is served
  ObservedPort com1;
  ObservedPort com2;
  SimModem modem{loop, modemLine.end(1)};
  SimTerminal terminal{korvaneLine.end(1)};

  test::StubIoPorts latch;  // a data latch that reads back what was written
  IoPorts& io;

  Program program;

  Settings& settings() { return program.settings; }
  RunState& run() { return program.run; }
  RelayState state() const { return program.run.state(); }
  const PanelModel& model() const { return program.panelModel; }
  ObservedPort& port(int n) { return n == 1 ? com1 : com2; }
  // The driver below port n, and as the kind it is.
  SimUart& uart(int n) { return n == 1 ? *uart1 : *uart2; }
  Sim16550& uart16550(int n) { return dynamic_cast<Sim16550&>(uart(n)); }
  SimUsbSerial& usb(int n) { return dynamic_cast<SimUsbSerial&>(uart(n)); }
  // The device at the far end of port n's cable.
  SimSerialDevice& device(int n) {
    return n == 1 ? static_cast<SimSerialDevice&>(modem) : terminal;
  }

  // Stores the settings, sets both devices to their port's line format and flow control,
  // and runs start-up. False when start-up refused (another instance).
  bool start(const std::string& arguments = "");
  // The on command, as the start button does it; true when the relay is on.
  bool on();
  // A click on a panel button; false (and nothing happens) when the window would not
  // take it, because the button or the whole panel is disabled.
  bool click(Button button);
  // The window's close box: true when the window closed.
  bool requestClose();
  bool windowClosed() const { return windowClosed_; }

  void advance(int64_t ms) { loop.advance(ms); }
  bool runUntil(const std::function<bool()>& done, int64_t limitMs) {
    return loop.runUntil(done, limitMs);
  }

  // Port n holds its line in the break state, or will as soon as its transmitter has sent
  // the characters it already holds.
  bool breakHeld(int n) { return port(n).PortOpen() && port(n).Break(); }
  static std::unique_ptr<SimUart> MakeUart(Driver driver, SimLoop& loop, SimCableEnd& end);
  static const char* NameOf(Driver driver) {
    if (driver == Driver::ServedPort1) return "ServedPort1";
    return driver == Driver::UsbSerial ? "UsbSerial" : "Uart16550";
  }
  // Bytes port n was given and has not yet put on the line: its OutBufferCount (the
  // program's buffer and the kernel's queue) and what the hardware holds below.
  size_t unsent(int n) {
    return static_cast<size_t>(port(n).OutBufferCount()) + uart(n).heldByHardware();
  }
  // Checks that data passes both ways: once what the two devices still held back has gone
  // through, a hundred bytes each way arrive within a second.
  void expectRelaying();
  // The modem rings for `ms`; runs until port 1 has reported the ring and returns the time
  // from the start of the ring to the report (-1 when none came in 10 s). A 16550 reports
  // a ring when it ends (the trailing edge of RI), a USB adapter soon after it begins.
  int64_t ringAndWait(int ms);
  // The times from now at which the ring input of the device on port 2 changes during the
  // next `ms`, looked at every 10 ms (the adapter's ring towards port 2).
  std::vector<int64_t> ringEdgesAtPort2(int ms);
  // Devices take the line format and flow control of their port's settings.
  void matchDevicesToSettings();
  // Port n raises `code` the way the port on Linux comes to raise it: an error the
  // hardware reports with a character, a hang-up, or more output than the buffer holds.
  // False for a code it never raises (the time-outs of lines and unknown codes).
  bool fault(int n, int code);
  // Plugs the adapter's serial side into the Korvane cable: its carrier and ring reach
  // port 2 and the device there, and the terminal's DTR no longer drives carrier detect.
  void wireAdapter(SimAdapter& adapter);
  // Test data whose order can be checked; without XON and XOFF when `noFlowBytes`.
  static std::vector<uint8_t> pattern(size_t count, uint32_t seed, bool noFlowBytes = false);

 private:
  void storeSettings();
  bool windowClosed_ = false;
};

}  // namespace zelkora::sim
