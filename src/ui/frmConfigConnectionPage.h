#pragma once
// Page "Соединение" of the settings window: both ports' parameters in two columns, the
// port lock and the buffer size.

#include <array>

#include "dialogs/ConnectionPage.h"
#include "model/PortPair.h"
#include "ui/frmConfigPage.h"

namespace zelkora {

class frmConfigConnectionPage : public frmConfigPage {
  Q_OBJECT
 public:
  frmConfigConnectionPage(ConnectionPage& logic, QWidget* parent, std::function<void()> repaint);
  void render() override;

 private:
  ConnectionPage& page_;
  PortPair<QLabel*> lblPort_;
  // Rows in the order of ConnectionPage::RowLabels, element 0 for port 1.
  std::array<PortPair<QComboBox*>, 6> rows_{};
  QCheckBox* chkLock_ = nullptr;
  QComboBox* cboBuffer_ = nullptr;
};

}  // namespace zelkora
