#pragma once
// Page "Соединение" of the settings window: both ports' parameters in two columns, the
// port lock and the buffer size, and under them the device each port's COM name opens.

#include <array>

#include "dialogs/ConnectionPage.h"
#include "dialogs/PortDeviceRow.h"
#include "model/PortPair.h"
#include "ui/frmConfigPage.h"

class QPushButton;

namespace zelkora {

class frmConfigConnectionPage : public frmConfigPage {
  Q_OBJECT
 public:
  // `deviceClicked(n)`: the devices button under port n's column.
  frmConfigConnectionPage(ConnectionPage& logic, PortDeviceRow& devices, QWidget* parent,
                          std::function<void()> repaint, std::function<void(int n)> deviceClicked);
  void render() override;

 private:
  ConnectionPage& page_;
  PortPair<QLabel*> lblPort_;
  // Rows in the order of ConnectionPage::RowLabels, element 0 for port 1.
  std::array<PortPair<QComboBox*>, 6> rows_{};
  QCheckBox* chkLock_ = nullptr;
  QComboBox* cboBuffer_ = nullptr;
  PortDeviceRow& devices_;
  PortPair<QLabel*> lblDevice_;
  PortPair<QPushButton*> cmdDevice_;
};

}  // namespace zelkora
