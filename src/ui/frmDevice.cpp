/*
 * Builds the device dialog window from fixed-size controls and connects each control's signal to
 * the matching DeviceDialog handler. Every handler call is followed by renderLogic(), which reads
 * the dialog's caption and control models and writes them into the widgets through ControlBinding.
 * The logic decides, and the window only shows the result.
 */
#include "ui/frmDevice.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "ui/ControlBinding.h"

namespace zelkora {

frmDevice::frmDevice(DeviceDialog& logic, QWidget* owner)
    : DialogWindow(logic, owner), device_(logic) {
  setObjectName("frmDevice");
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  setFixedSize(ClientWidth, ClientHeight);

  lblHead_ = new QLabel(this);
  lblHead_->setObjectName("lblHead");
  lblHead_->setGeometry(8, 6, 464, 20);
  lstDevices_ = new QListWidget(this);
  lstDevices_->setObjectName("lstDevices");
  lstDevices_->setGeometry(8, 28, 464, 112);
  // A selection change passes the new row to the logic; a double click passes the clicked item's
  // row to the separate double-click handler.
  connect(lstDevices_, &QListWidget::currentRowChanged, this, [this](int row) {
    device_.lstDevices_Click(row);
    renderLogic();
  });
  connect(lstDevices_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
    device_.lstDevices_DblClick(lstDevices_->row(item));
    renderLogic();
  });
  lblAddress_ = new QLabel(this);
  lblAddress_->setObjectName("lblAddress");
  lblAddress_->setGeometry(8, 148, 464, 20);
  txtAddress_ = new QLineEdit(this);
  txtAddress_->setObjectName("txtAddress");
  txtAddress_->setGeometry(8, 168, 464, 24);
  lblAddress_->setBuddy(txtAddress_);
  // textEdited fires only for the user's typing, not for setText, so the renderLogic() that writes
  // txtAddress back does not re-enter this handler.
  connect(txtAddress_, &QLineEdit::textEdited, this, [this](const QString& text) {
    device_.txtAddress_Change(text.toStdString());
    renderLogic();
  });
  // Enter in the field is OK (which does nothing while the address is not well formed).
  connect(txtAddress_, &QLineEdit::returnPressed, this, [this] {
    device_.cmdOK_Click();
    renderLogic();
  });
  lblInfo_ = new QLabel(this);
  lblInfo_->setObjectName("lblInfo");
  lblInfo_->setGeometry(8, 200, 464, 110);
  lblInfo_->setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
  lblInfo_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  lblInfo_->setWordWrap(true);
  lblInfo_->setMargin(4);

  // Makes an 84 x 28 button on the row at y 318. autoDefault is off, so no button becomes the
  // default on focus, and Enter is left to the address field's returnPressed.
  auto button = [this](int x, const char* name, void (DeviceDialog::*clicked)()) {
    auto* b = new QPushButton(this);
    b->setObjectName(name);
    b->setGeometry(x, 318, 84, 28);
    b->setAutoDefault(false);
    connect(b, &QPushButton::clicked, this, [this, clicked] {
      (device_.*clicked)();
      renderLogic();
    });
    return b;
  };
  cmdOK_ = button(298, "cmdOK", &DeviceDialog::cmdOK_Click);
  cmdCancel_ = button(388, "cmdCancel", &DeviceDialog::cmdCancel_Click);
  centreOn(owner);
}

void frmDevice::renderLogic() {
  const QString title = QString::fromStdString(device_.caption);
  // The title is set only when it differs, so the frequent renders do not re-set an unchanged
  // title.
  if (windowTitle() != title) setWindowTitle(title);
  ControlBinding::render(lblHead_, device_.lblHead);
  ControlBinding::render(lstDevices_, device_.lstDevices);
  ControlBinding::render(lblAddress_, device_.lblAddress);
  ControlBinding::render(txtAddress_, device_.txtAddress);
  ControlBinding::render(lblInfo_, device_.lblInfo);
  ControlBinding::render(cmdOK_, device_.cmdOK);
  ControlBinding::render(cmdCancel_, device_.cmdCancel);
}

}  // namespace zelkora
