#pragma once
// The window of the device dialog: the devices found in a list, the address field of a
// network port, what the choice means below them, OK and Cancel.

#include "dialogs/DeviceDialog.h"
#include "ui/DialogWindow.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace zelkora {

class frmDevice : public DialogWindow {
  Q_OBJECT
 public:
  static constexpr int ClientWidth = 480;
  static constexpr int ClientHeight = 354;

  frmDevice(DeviceDialog& logic, QWidget* owner);
  void renderLogic() override;

 private:
  DeviceDialog& device_;
  QLabel* lblHead_;
  QListWidget* lstDevices_;
  QLabel* lblAddress_;
  QLineEdit* txtAddress_;
  QLabel* lblInfo_;
  QPushButton* cmdOK_;
  QPushButton* cmdCancel_;
};

}  // namespace zelkora
