/*
 * Fills the shared PanelModel from RunState and Settings, then pushes it to the tray icon and the
 * panel window. RefreshStatus sets buttons, caption, state label and icon for off, running, paused
 * or draining, then has the tray menu refresh its marks from those buttons; RefreshCounters writes
 * the megabyte counters and the buffer gauges from each port's queue counts.
 */
#include "relay/StatusDisplay.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

#include "model/Texts.h"
#include "model/Version.h"
#include "relay/RelayContext.h"
#include "relay/TrayMenu.h"

namespace zelkora {

// The counters are composed after every relayed block. A whole number of bytes gives the
// thousandths of a megabyte exactly in integers, rounded as "%.3f" rounds the exact
// quotient (to the nearest, a tie to the even neighbour); anything else goes to printf.
std::string StatusDisplay::MegabytesText(double bytes) {
  constexpr double kExactBelow = 1e15;  // bytes * 1000 stays far inside 64 bits
  if (bytes >= 0 && bytes < kExactBelow && std::floor(bytes) == bytes) {
    const uint64_t scaled = static_cast<uint64_t>(bytes) * 1000;
    // scaled >> 20 is bytes*1000/1048576 and the low 20 bits its remainder, compared with half of
    // 2^20: 525 bytes gives 525000, above 524288, so "0.001 Мб"; 65536 bytes gives exactly 62.5, a
    // tie kept at the even 62, "0.062 Мб".
    uint64_t thousandths = scaled >> 20;
    const uint64_t rest = scaled & ((uint64_t{1} << 20) - 1);
    constexpr uint64_t kHalf = uint64_t{1} << 19;
    if (rest > kHalf || (rest == kHalf && (thousandths & 1) != 0)) ++thousandths;
    char fraction[4] = {static_cast<char>('0' + thousandths / 100 % 10),
                        static_cast<char>('0' + thousandths / 10 % 10),
                        static_cast<char>('0' + thousandths % 10), '\0'};
    // A round-up can carry into whole megabytes, which the division by 1000 picks up.
    return std::to_string(thousandths / 1000) + "." + fraction + " Мб";
  }
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.3f", bytes / 1048576.0);
  return std::string(buffer) + " Мб";
}

void StatusDisplay::RefreshStatus() {
  PanelModel& m = ctx_.panelModel;
  const RelayState state = ctx_.run.state();
  const bool on = ctx_.run.RelayOn;

  m.cmdON = !on;
  m.cmdOFF = m.cmdPause = on;
  m.cmdConfig = !on;
  m.cmdAbout = m.cmdHelp = state != RelayState::Draining;

  std::string name = texts::ProgramTitle;
  if (ctx_.settings.HWUse) name += "+Korvane™";
  const std::string ports = m.lblCOM(1) + " vs " + m.lblCOM(2);

  if (on) {
    m.caption = name + " - В К Л";
    if (state == RelayState::Paused) {
      m.icon = 3;
      m.caption += "  [Пауза]";
      m.lblON = {"Пауза", {0, 128, 0}, 34};
    } else if (state == RelayState::Draining) {
      m.icon = 4;
      m.caption += "  [Слив]";
      m.lblON = {"Слив...", {0, 0, 192}, 36};
      // A drain cannot be paused, so the Pause button enabled above for an on relay is closed
      // again.
      m.cmdPause = false;
    } else {
      m.icon = 2;
      m.lblON = {std::to_string(ctx_.run.ConnectionSpeed), {192, 0, 192}, 35};
    }
    m.trayTip = m.caption + "  ( " + ports + "  at " + m.lblON.text + " )";
  } else {
    // Only the first refresh while off shows the version; the flag set below makes every later off
    // caption read "ВЫКЛ".
    m.caption = ctx_.VersionShown ? name + " - ВЫКЛ"
                                  : name + "  v" + version::ShortVersion() + " " + version::Kind;
    m.lblON = {"Zelkora", {0, 0, 255}, 26};
    m.trayTip = m.caption + "  ( " + ports + " )";
    m.icon = 1;
  }
  ctx_.frontend.trayIcon.setTrayIcon(m.icon);
  ctx_.frontend.trayIcon.setTrayTip(m.trayTip);
  ctx_.VersionShown = true;
  // Comes after the buttons are set, since the tray menu copies its Setup, About and Help states
  // from them.
  ctx_.trayMenu.mnuTray_Click();
  ctx_.frontend.panelWindow.render(m);
}

void StatusDisplay::RefreshCounters(bool GaugesOnly) {
  PanelModel& m = ctx_.panelModel;
  for (int i = 1; i <= 2; ++i) {
    if (!GaugesOnly) m.lblThrough(i) = MegabytesText(ctx_.run.Transferred(i));
    auto fill = [](Gauge& gauge, int count) {
      const float n = static_cast<float>(count) + 0.0001f;
      // max is raised here and never lowered, so a gauge's scale is the largest count it has
      // shown.
      if (gauge.max < n) gauge.max = n;
      gauge.value = n;
    };
    fill(m.proOutBuffer(i), ctx_.COM(i).OutBufferCount());
    fill(m.proInBuffer(i), ctx_.COM(i).InBufferCount());
  }
  ctx_.frontend.panelWindow.render(m);
}

}  // namespace zelkora
