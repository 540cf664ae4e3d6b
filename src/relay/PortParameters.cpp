/*
 * Maps the stored setting steps to port values and texts, and applies the settings record to the
 * running program. Step lookups clamp any step past the table to its last entry. PortSettingsText
 * builds the string for the port (form 1) or the panel (form 2) and hands back the buffer sizes
 * that Connect applies. ApplySettings pushes priority, gauge interval, adapter reset and panel
 * fields, then derives ConnectionSpeed from the slower port.
 */
#include "relay/PortParameters.h"

#include <array>
#include <cmath>

#include "adapter/basHardWare.h"
#include "relay/RelayContext.h"
#include "store/mdlProcess.h"

namespace zelkora {

namespace {
constexpr std::array<int32_t, 14> kSpeeds{110,   300,   600,   1200,  2400,  4800,  9600,
                                          14400, 19200, 28800, 38400, 56000, 57600, 115200};
constexpr std::array<int16_t, 7> kInSizes{512, 1024, 2048, 4096, 8192, 12288, 16384};
constexpr std::array<const char*, 3> kStopTexts{"1", "1.5", "2"};
constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kBlue{0, 0, 255};
}  // namespace

int32_t PortParameters::SpeedOf(uint8_t speedStep) {
  // Any step of 13 or more gives 115200.
  return kSpeeds[std::min<size_t>(speedStep, kSpeeds.size() - 1)];
}

int16_t PortParameters::InBufferSizeOf(uint8_t bufSize) {
  return kInSizes[std::min<size_t>(bufSize, kInSizes.size() - 1)];
}

int16_t PortParameters::OutBufferSizeOf(uint8_t bufSize) {
  // Twice the input buffer, but a 16-bit size stops at 32767.
  const int doubled = 2 * InBufferSizeOf(bufSize);
  // For example, step 6 gives 16384, doubled to 32768 and clamped to 32767. Step 5 gives 24576.
  return static_cast<int16_t>(std::min(doubled, 32767));
}

int PortParameters::GaugeInterval(int16_t updateRate) {
  // For example, a rate of 3 gives 1000/3 rounded, so 333 ms.
  return static_cast<int>(std::lround(1000.0 / updateRate));
}

std::string PortParameters::PortSettingsText(int port, int form, double& inSize,
                                             double& outSize) const {
  const PortSettings& ps = ctx_.settings.COM(port);
  inSize = InBufferSizeOf(ctx_.settings.BufSize);
  outSize = OutBufferSizeOf(ctx_.settings.BufSize);
  const std::string speed = std::to_string(SpeedOf(ps.Speed));
  // Data bits are stored with an offset of 4, so a stored 4 gives 8.
  const std::string bits = std::to_string(ps.DataBits + 4);
  // Any StopBits above 2 reads as "2".
  const std::string stop = kStopTexts[std::min<size_t>(ps.StopBits, 2)];
  switch (form) {
    case 1:
      return speed + ",N," + bits + "," + stop;
    case 2:
      // HandShake 0 shows S/W, and any other value shows H/W.
      return speed + "," + bits + "N" + stop + "," + (ps.HandShake == 0 ? "S/W" : "H/W");
    default:
      return speed;
  }
}

std::string PortParameters::PortSettingsText(int port, int form) const {
  double in = 0, out = 0;
  return PortSettingsText(port, form, in, out);
}

std::string PortParameters::DeviceName(int port) const {
  return ctx_.settings.COM(port).DeviceName();
}

void PortParameters::ApplySettings() {
  Settings& s = ctx_.settings;
  PanelModel& m = ctx_.panelModel;
  ctx_.processPriority.SetProcessPriority(s.Priority);
  ctx_.tmrBuffers.setInterval(GaugeInterval(s.UpdateRate));
  ctx_.adapter.SetAdapterBase();
  ctx_.adapter.ResetAdapter();

  m.smoothGauges = s.SmoothBuf;
  // Duplex 0 enables both pipes, 1 only the 1-to-2 pipe, and 2 only the 2-to-1 pipe. Each pipe's
  // gauges follow it.
  m.pipe1TO2 = s.Duplex != 2;
  m.pipe2TO1 = s.Duplex != 1;
  m.proInBuffer(1).enabled = m.proOutBuffer(2).enabled = m.pipe1TO2;
  m.proInBuffer(2).enabled = m.proOutBuffer(1).enabled = m.pipe2TO1;

  for (int n = 1; n <= 2; ++n) {
    m.lblCOM(n) = m.lblCOMGroup(n) = DeviceName(n);
    if (n == 2 && s.HWUse) {
      // With the adapter in use, port 2 shows a fixed blue label instead of its settings.
      m.lblParams(n) = {"Korvane™", kBlue, 0};
    } else {
      m.lblParams(n) = {PortSettingsText(n, 2), kBlack, 0};
    }
  }
  // Speed steps are compared, and equal steps pick port 2.
  const int slower = s.COM(1).Speed < s.COM(2).Speed ? 1 : 2;
  // Form 3 yields only the speed digits, for example "9600", which stoi parses.
  ctx_.run.ConnectionSpeed = std::stoi(PortSettingsText(slower, 3));
  ctx_.frontend.panelWindow.render(m);
}

}  // namespace zelkora
