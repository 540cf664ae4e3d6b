#pragma once
// The window of the device dialog: the devices found in a list, what the chosen one
// means below it, OK and Cancel.

#include "dialogs/DeviceDialog.h"
#include "ui/DialogWindow.h"

class QLabel;
class QListWidget;
class QPushButton;

namespace zelkora {

class frmDevice : public DialogWindow {
  Q_OBJECT
 public:
  static constexpr int ClientWidth = 480;
  static constexpr int ClientHeight = 300;

  frmDevice(DeviceDialog& logic, QWidget* owner);
  void renderLogic() override;

 private:
  DeviceDialog& device_;
  QLabel* lblHead_;
  QListWidget* lstDevices_;
  QLabel* lblInfo_;
  QPushButton* cmdOK_;
  QPushButton* cmdCancel_;
};

}  // namespace zelkora
