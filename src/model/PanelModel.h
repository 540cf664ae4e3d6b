#pragma once
// What the control panel window shows, composed by the core. The window renders it and
// nothing else; tests read it without a window.

#include <array>
#include <cstdint>
#include <string>

#include "model/PortPair.h"

namespace zelkora {

struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};

struct Gauge {
  float min = 0.0001f;
  float max = 100.0f;
  float value = 0.0001f;
  bool enabled = true;
};

struct TextLook {
  std::string text;
  Rgb colour;
  int pointSize = 0;
  bool operator==(const TextLook&) const = default;
};

// Lamp panels of one port's status bar, in this order.
enum Lamp { LampRI = 0, LampCD, LampCTS, LampRTS, LampDSR, LampDTR, LampCount };

struct PanelModel {
  std::string caption = "Zelkora®";
  int icon = 1;  // image 1..4 of the state icons
  TextLook lblON{"Zelkora", {0, 0, 255}, 26};

  bool cmdON = true, cmdPause = false, cmdOFF = false;
  bool cmdConfig = true, cmdAbout = true, cmdHelp = true;

  // Port names: lblCOM(1), lblCOM(2) in the transfer area, lblCOM(11), lblCOM(22) above.
  PortPair<std::string> lblCOM{"COM2", "COM3"};
  PortPair<std::string> lblCOMGroup{"COM2", "COM3"};
  PortPair<TextLook> lblParams;
  PortPair<std::string> lblThrough{"0.000 Мб", "0.000 Мб"};
  PortPair<Gauge> proInBuffer;
  PortPair<Gauge> proOutBuffer;
  bool smoothGauges = true;
  bool pipe1TO2 = true;  // lbl1TO2Pipe(0..2), lblThrough(1), proInBuffer(1), proOutBuffer(2)
  bool pipe2TO1 = true;  // lbl2TO1Pipe(0..2), lblThrough(2), proInBuffer(2), proOutBuffer(1)
  PortPair<std::array<bool, LampCount>> lamps;

  std::string trayTip = "Zelkora®";
};

}  // namespace zelkora
