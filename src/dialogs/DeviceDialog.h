#pragma once
// The small dialog that says which device a COM name opens: the serial devices found,
// each with what it is and whether it is there and open to this user, the COM name's
// default device, and the device it names now even when that is unplugged (shown as
// absent, never silently replaced). Picking one and OK names it for the COM name: by
// its stable by-id path where it has one, so that a replug or a renumbering keeps the
// mapping. The list follows devices that come and go while the dialog is open.

#include <string>
#include <vector>

#include "model/DialogControls.h"
#include "model/ModalDialog.h"
#include "platform/ComDeviceDirectory.h"

namespace zelkora {

class DeviceDialog : public ModalDialog {
 public:
  DeviceDialog(const ComDeviceDirectory& directory, int com, std::string mapping);
  Kind kind() const override { return Kind::Device; }
  void Form_Load() override;

  void lstDevices_Click(int index);
  // A double click picks the item and closes as OK does.
  void lstDevices_DblClick(int index);
  void cmdOK_Click();
  void cmdCancel_Click();
  // The devices came or went (the directory has listed them afresh): the list follows,
  // the chosen item stays chosen while it is in the list.
  void DevicesChanged();

  std::string caption;
  Label lblHead;
  ComboBox lstDevices;
  Label lblInfo;  // lines separated by "\n"
  Button cmdOK{"OK"};
  Button cmdCancel{"Отмена"};

  // After OK: the path to store for the COM name; empty for its default device.
  bool accepted = false;
  std::string chosen;

 private:
  struct Choice {
    std::string path;  // as stored; empty for the default device
    ComDeviceDirectory::Port port;
  };
  void fill(const std::string& keep);
  void describe();

  const ComDeviceDirectory& directory_;
  int com_;
  std::string mapping_;
  std::vector<Choice> choices_;
};

}  // namespace zelkora
