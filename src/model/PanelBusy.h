#pragma once
// The panel's busy state for the length of one command: busy from construction, ended on
// every way out of the scope. Commands nest (an on command that fails ends in a
// disconnect); the panel counts the nesting and becomes usable again with the outermost.

#include "model/Panel.h"

namespace zelkora {

class PanelBusy {
 public:
  explicit PanelBusy(Panel& panel) : panel_(panel) { panel_.setBusy(true); }
  ~PanelBusy() { panel_.setBusy(false); }
  PanelBusy(const PanelBusy&) = delete;
  PanelBusy& operator=(const PanelBusy&) = delete;

 private:
  Panel& panel_;
};

}  // namespace zelkora
