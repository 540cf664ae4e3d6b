/*
 * Turns relay happenings into Russian event-log lines through the EventLog it is given, reading
 * the live Settings and RunState by reference. Started snapshots the transfer counters into base_
 * and sets started_, so the pause detail and the Stopped line report only bytes moved since that
 * start, and a Stopped with no recorded start writes nothing. SettingsApplied and DevicesChanged
 * compare a before state with the current one and write only what differs.
 */
#include "relay/RelayEvents.h"

#include <cstdio>
#include <set>

#include "model/DeviceTexts.h"
#include "relay/PortParameters.h"

namespace zelkora {

namespace {

using Topic = EventLog::Topic;

// Prints the count with no decimals, so 1024.0 becomes "1024 байт".
std::string bytes(double count) {
  char text[32];
  std::snprintf(text, sizeof text, "%.0f байт", count);
  return text;
}

std::string deviceLine(const SerialDeviceInfo& d) {
  const std::string description = device_texts::Description(d);
  // The node alone when it is the preferred path, else the node with its by-id name in
  // parentheses; a non-empty description follows after a comma.
  std::string line = d.preferredPath() == d.node ? d.node : d.node + " (" + d.byId + ")";
  return description.empty() ? line : line + ", " + description;
}

}  // namespace

RelayEvents::RelayEvents(EventLog& log, const Settings& settings, const RunState& run,
                         std::function<std::string(int comNumber)> deviceOf)
    : log_(log), settings_(settings), run_(run), deviceOf_(std::move(deviceOf)) {}

std::string RelayEvents::PortName(int n) const {
  const PortSettings& port = settings_.COM(n);
  const std::string name = port.DeviceName();
  // The stored Port plus 1 is the COM number handed to deviceOf_: Port 1 asks for COM number 2.
  // Without a lookup only the device name is shown.
  return deviceOf_ ? name + " (" + deviceOf_(port.Port + 1) + ")" : name;
}

std::string RelayEvents::LineText(const PortSettings& port) {
  static constexpr const char* kStops[] = {"1", "1,5", "2"};
  // DataBits is written as its stored value plus 4, StopBits indexes kStops with %3 keeping any
  // value inside the table, and parity is always written as N: DataBits 4, StopBits 0, HandShake 1
  // at 115200 gives "115200 бит/с, 8N1, RTS/CTS".
  return std::to_string(PortParameters::SpeedOf(port.Speed)) + " бит/с, " +
         std::to_string(port.DataBits + 4) + "N" + kStops[port.StopBits % 3] + ", " +
         (port.HandShake == 1 ? "RTS/CTS" : "XON/XOFF") + (port.TrapDTR ? "" : ", без DTR");
}

std::string RelayEvents::DuplexText(uint8_t duplex) {
  switch (duplex) {
    case 1:
      return "только из порта 1 в порт 2";
    case 2:
      return "только из порта 2 в порт 1";
    // Duplex 0 and any value other than 1 or 2 read as both directions.
    default:
      return "в обе стороны";
  }
}

std::string RelayEvents::Counts() const {
  const std::string com1 = settings_.COM(1).DeviceName();
  const std::string com2 = settings_.COM(2).DeviceName();
  // Subtracting the base_ taken in Started leaves only this run's bytes: 5000 transferred over a
  // base of 4000 reads "1000 байт".
  return "из " + com1 + " в " + com2 + ": " + bytes(run_.Transferred(1) - base_(1)) + ", из " +
         com2 + " в " + com1 + ": " + bytes(run_.Transferred(2) - base_(2));
}

void RelayEvents::Started() {
  started_ = true;
  base_ = run_.Transferred;
  log_.event(Topic::Relay,
             "Связь включена: порт 1 " + PortName(1) + ", " + LineText(settings_.COM(1)) +
                 "; порт 2 " + PortName(2) + ", " + LineText(settings_.COM(2)) + "; обмен " +
                 DuplexText(settings_.Duplex) + (settings_.HWUse ? "; с адаптером Korvane™" : ""));
  log_.detail(Topic::Relay,
              "Буферы: приём " + std::to_string(PortParameters::InBufferSizeOf(settings_.BufSize)) +
                  " байт, передача " +
                  std::to_string(PortParameters::OutBufferSizeOf(settings_.BufSize)) + " байт");
}

void RelayEvents::PauseToggled() {
  log_.event(Topic::Relay, run_.Paused ? "Связь приостановлена" : "Связь возобновлена");
  // base_ holds a start's snapshot only after Started, so the counts are written only then.
  if (started_) log_.detail(Topic::Relay, "Передано с включения " + Counts());
}

void RelayEvents::DrainStarted() {
  log_.event(Topic::Relay, "Связь выключается: слив буферов");
}

void RelayEvents::Stopped() {
  // A relay that failed before Started leaves started_ false, so no stop line appears, and a
  // second Stopped after one start is silent too.
  if (!started_) return;
  started_ = false;
  log_.event(Topic::Relay, "Связь выключена; передано " + Counts());
}

void RelayEvents::OpenFailed(int n) {
  log_.event(Topic::Relay, "Порт " + PortName(n) + " не открылся");
}

void RelayEvents::Fault(int n, int commEvent, const std::string& message) {
  log_.event(Topic::Relay, "Фатальная ошибка порта " + PortName(n) + ": код " +
                               std::to_string(commEvent) + ", «" + message + "»; связь прервана");
}

void RelayEvents::CountdownStarted(int seconds) {
  log_.event(Topic::Relay, "Автоперезапуск через " + std::to_string(seconds) + " с");
}

void RelayEvents::CountdownEnded(bool restart) {
  log_.event(Topic::Relay, restart ? "Автоперезапуск" : "Автоперезапуск отменён");
}

void RelayEvents::SettingsApplied(const Settings& before) {
  std::string changes;
  auto add = [&changes](const std::string& what, const std::string& was, const std::string& now) {
    // Values are compared as their rendered texts, so a change that renders the same, such as
    // StopBits 0 and 3 both reading "1", is not reported.
    if (was == now) return;
    changes += (changes.empty() ? "" : "; ") + what + ": " + was + " → " + now;
  };
  for (int n = 1; n <= 2; ++n) {
    const PortSettings& was = before.COM(n);
    const PortSettings& now = settings_.COM(n);
    const std::string port = "порт " + std::to_string(n);
    add(port, was.DeviceName(), now.DeviceName());
    add(port, LineText(was), LineText(now));
  }
  add("обмен", DuplexText(before.Duplex), DuplexText(settings_.Duplex));
  add("буферы",
      std::to_string(PortParameters::InBufferSizeOf(before.BufSize)) + "/" +
          std::to_string(PortParameters::OutBufferSizeOf(before.BufSize)),
      std::to_string(PortParameters::InBufferSizeOf(settings_.BufSize)) + "/" +
          std::to_string(PortParameters::OutBufferSizeOf(settings_.BufSize)));
  add("адаптер", before.HWUse ? "да" : "нет", settings_.HWUse ? "да" : "нет");
  // AutoStartTime counts steps of five seconds: 12 is written as "60 с".
  add("автоперезапуск", before.AutoStart ? std::to_string(before.AutoStartTime * 5) + " с" : "нет",
      settings_.AutoStart ? std::to_string(settings_.AutoStartTime * 5) + " с" : "нет");
  if (!changes.empty()) log_.event(Topic::Settings, "Настройки изменены: " + changes);
}

void RelayEvents::DevicesChanged(const std::vector<SerialDeviceInfo>& before,
                                 const std::vector<SerialDeviceInfo>& after) {
  // Devices are matched by node only: removals are logged before arrivals, each in its list's
  // order, and a device whose node stays while its other data changes writes nothing.
  std::set<std::string> was, now;
  for (const SerialDeviceInfo& d : before) was.insert(d.node);
  for (const SerialDeviceInfo& d : after) now.insert(d.node);
  for (const SerialDeviceInfo& d : before) {
    if (now.count(d.node) == 0)
      log_.event(Topic::Devices, "Устройство отключено: " + deviceLine(d));
  }
  for (const SerialDeviceInfo& d : after) {
    if (was.count(d.node) == 0)
      log_.event(Topic::Devices, "Устройство подключено: " + deviceLine(d));
  }
}

void RelayEvents::CarrierChanged(int n, bool on) {
  log_.detail(Topic::Relay, PortName(n) + ": несущая (DCD) " + (on ? "есть" : "пропала"));
}

void RelayEvents::Ring(int n) {
  log_.detail(Topic::Relay, PortName(n) + ": вызов (RI)");
}

}  // namespace zelkora
