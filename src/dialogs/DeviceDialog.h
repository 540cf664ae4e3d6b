#pragma once
// The small dialog that says which device a COM name opens: the serial devices found,
// each with what it is and whether it is there and open to this user, the COM name's
// default device, and the device it names now even when that is unplugged (shown as
// absent, never silently replaced). Picking one and OK names it for the COM name: by
// its stable by-id path where it has one, so that a replug or a renumbering keeps the
// mapping. The list follows devices that come and go while the dialog is open.
//
// Below the list, a field takes the address of a port on a device server
// ("rfc2217://host:port" or "tcp://host:port"). While the field holds text, it is the
// choice and the list shows none; OK stores the address in its normal form, and only a
// well-formed one (the info says what is wrong with any other). Clicking an item empties
// the field and makes the item the choice; emptying the field gives the choice back to
// the list's item of before. A COM name mapped to an address opens with it in the field.

#include <optional>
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
  // The operator edited the address field; `text` is all of it now.
  void txtAddress_Change(const std::string& text);
  void cmdOK_Click();
  void cmdCancel_Click();
  // The devices came or went (the directory has listed them afresh): the list follows,
  // the chosen item stays chosen while it is in the list.
  void DevicesChanged();

  std::string caption;
  Label lblHead;
  ComboBox lstDevices;
  Label lblAddress;
  TextField txtAddress;
  Label lblInfo;  // lines separated by "\n"; a warning for an address not well formed
  Button cmdOK{"OK"};
  Button cmdCancel{"Отмена"};

  // After OK: the path or address to store for the COM name; empty for its default device.
  bool accepted = false;
  std::string chosen;

 private:
  struct Choice {
    std::string path;  // as stored; empty for the default device
    ComDeviceDirectory::Port port;
  };
  // Lists the devices afresh; `keep` is chosen (shown absent when it is not found), unless
  // the address field is the choice.
  void fill(const std::optional<std::string>& keep);
  void describe();
  // The address as typed without the blanks around it; empty: the list decides.
  std::string address() const;

  const ComDeviceDirectory& directory_;
  int com_;
  std::string mapping_;
  std::vector<Choice> choices_;
  // The list's choice, kept while the address field is the choice; none for a COM name
  // that opened with an address.
  std::optional<std::string> listChoice_;
};

}  // namespace zelkora
