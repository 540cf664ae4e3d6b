#pragma once
// The lines of the event log about the relay, so that an operator who was not watching
// learns when it ran, what stopped it and what it moved: one line for each start, pause,
// resume, drain and stop (with the bytes relayed each way since the start), port that
// would not open, fatal port fault (code and text, port and device), restart countdown
// and its end, change of the settings that shape the relay, and serial device that came
// or went. Nothing is written while nothing happens. (The adapter's detection and the
// settings dialog's device mappings write their own lines.)
// Details, for --verbose: the buffers of a start, the counts at a pause, and each change
// of carrier and ring on port 1.

#include <functional>
#include <string>
#include <vector>

#include "model/PortPair.h"
#include "model/RunState.h"
#include "model/Settings.h"
#include "platform/EventLog.h"
#include "platform/SerialDevices.h"

namespace zelkora {

class RelayEvents {
 public:
  // `deviceOf` names the device a COM number opens.
  RelayEvents(EventLog& log, const Settings& settings, const RunState& run,
              std::function<std::string(int comNumber)> deviceOf);

  // The relay came on (both ports open, the adapter ready); counting starts here.
  void Started();
  // A pause began or ended (run.Paused says which).
  void PauseToggled();
  void DrainStarted();
  // The relay went off; nothing is written when no start was recorded.
  void Stopped();
  void OpenFailed(int n);
  void Fault(int n, int commEvent, const std::string& message);
  void CountdownStarted(int seconds);
  void CountdownEnded(bool restart);
  // The settings dialog's OK: what changed from `before` that shapes the relay.
  void SettingsApplied(const Settings& before);
  void DevicesChanged(const std::vector<SerialDeviceInfo>& before,
                      const std::vector<SerialDeviceInfo>& after);
  void CarrierChanged(int n, bool on);
  void Ring(int n);

  // "COM2 (/dev/ttyUSB0)"
  std::string PortName(int n) const;
  // "115200 бит/с, 8N1, RTS/CTS"
  static std::string LineText(const PortSettings& port);
  static std::string DuplexText(uint8_t duplex);

 private:
  // "из COM2 в COM3: 1024 байт, из COM3 в COM2: 0 байт"
  std::string Counts() const;

  EventLog& log_;
  const Settings& settings_;
  const RunState& run_;
  std::function<std::string(int)> deviceOf_;
  bool started_ = false;
  PortPair<double> base_;
};

}  // namespace zelkora
