#pragma once
// The devices row of the "Соединение" page: under each port's column, which device the
// chosen COM name opens, whether it is there and whether this user may open it (in
// short, with the whole story in the tooltip), and a button that opens the device dialog
// for that COM name. Every COM item of both port lists carries its device in its tooltip.
//
// The mappings chosen here are kept until OK, which writes those that changed to the
// Ports key at once (the relay reads it whenever it opens a port); Cancel forgets them.

#include <map>
#include <memory>
#include <string>

#include "dialogs/ConfigPageContext.h"
#include "dialogs/DeviceDialog.h"
#include "model/DialogControls.h"
#include "model/PortPair.h"
#include "platform/ComDeviceDirectory.h"
#include "platform/EventLog.h"

namespace zelkora {

class PortDeviceRow {
 public:
  static constexpr const char* RowLabel = "Устройство:";
  static constexpr const char* ButtonCaption = "Устройство...";

  PortDeviceRow(ConfigPageContext& context, ComDeviceDirectory& directory, EventLog& log);

  // Reads the mappings of every COM name.
  void Load();
  // Shows the devices of the COM names the two lists have chosen, and marks every item.
  void Refresh(PortPair<ComboBox>& cboPort);
  // Opens the device dialog for the COM name port n's list shows (`com`).
  void cmdDevice_Click(int n, int com);
  // The devices came or went; an open device dialog follows them.
  void DevicesChanged();
  // Writes the mappings that changed, each with a line in the event log.
  void Store();

  PortPair<Label> lblDevice;
  PortPair<Button> cmdDevice{Button{ButtonCaption}, Button{ButtonCaption}};
  // The mapping each COM name has in this opening (empty: its default device).
  std::map<int, std::string> mappings;

  // "ttyUSB0: есть", "ttyS1: нет", "ttyUSB3: нет прав".
  static std::string ShortText(const ComDeviceDirectory::Port& port);
  // The port, its device, what it is and its state, one per line.
  static std::string LongText(const ComDeviceDirectory::Port& port);

 private:
  ConfigPageContext& ctx_;
  ComDeviceDirectory& directory_;
  EventLog& log_;
  std::map<int, std::string> stored_;
  DeviceDialog* open_ = nullptr;  // the device dialog while it is up
};

}  // namespace zelkora
