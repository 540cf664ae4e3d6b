#pragma once
// Composes what the control panel and the tray icon show of the relay state, the
// transfer counters and the buffer gauges.

#include <cstdint>
#include <optional>
#include <string>

#include "model/PortPair.h"

namespace zelkora {

struct RelayContext;

class StatusDisplay {
 public:
  explicit StatusDisplay(RelayContext& context) : ctx_(context) {}

  // Caption, state panel, buttons, icons, tray tip and tray menu marks.
  void RefreshStatus();
  // The four gauges, and the two counters too unless `GaugesOnly`.
  void RefreshCounters(bool GaugesOnly);
  // Bytes as megabytes with three decimals and " Мб".
  static std::string MegabytesText(double bytes);

 private:
  // The thousandths of a megabyte a whole number of bytes shows as; none for other values.
  static std::optional<uint64_t> Thousandths(double bytes);

  RelayContext& ctx_;
  // The counter texts as last composed, and the thousandths they show: a block that does
  // not move a counter's shown value leaves its text alone.
  PortPair<std::optional<uint64_t>> composedThousandths_;
  PortPair<std::string> composedText_;
};

}  // namespace zelkora
