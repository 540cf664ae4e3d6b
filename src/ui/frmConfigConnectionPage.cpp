/*
 * Builds the connection tab as a fixed grid: a port heading over each of two columns, six combo
 * rows with captions on the left, the lock check, the buffer combo, and a device label and button
 * under each column. Each control's input goes to the ConnectionPage or PortDeviceRow logic
 * through the combo, check and forward helpers, and render() copies the logic's current state back
 * into every control with ControlBinding. The constructor only wires the controls; their contents
 * appear when render() runs.
 */
#include "ui/frmConfigConnectionPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include "ui/ControlBinding.h"
#include "ui/UiLook.h"

namespace zelkora {

namespace {
// The x of each port column, read with the port number 1 or 2; column 2 starts 148 px after column
// 1, which leaves an 8 px gap after a 140 px column.
const PortPair<int> kColumnX{150, 298};
constexpr int kColumnWidth = 140;
constexpr int kFirstRowY = 46;
constexpr int kRowStep = 30;
constexpr int kDeviceRowY = 300;
// Object-name stems of the six rows, in the same order as the handlers below,
// ConnectionPage::RowLabels and the models in render(); the port number is appended, so the speed
// row of port 2 is "cboSpeed2".
constexpr const char* kRowNames[6] = {"cboPort", "cboSpeed",     "cboBits",
                                      "cboStop", "cboHandShake", "cboTrapDTR"};
}  // namespace

frmConfigConnectionPage::frmConfigConnectionPage(ConnectionPage& logic, PortDeviceRow& devices,
                                                 QWidget* parent, std::function<void()> repaint,
                                                 std::function<void(int n)> deviceClicked)
    : frmConfigPage(parent, std::move(repaint)), page_(logic), devices_(devices) {
  setObjectName("page0");
  for (int n = 1; n <= 2; ++n) {
    lblPort_(n) = UiLook::textPanel(this, {kColumnX(n), 6, kColumnWidth, 32},
                                    n == 1 ? "lblPort1" : "lblPort2");
    lblPort_(n)->setFont(UiLook::arial(14, true));
  }
  using Handler = void (ConnectionPage::*)(int, int);
  // Member-function pointers let one loop wire all twelve combos: each lambda captures its row's
  // handler and its port, so a choice in the speed row of column 2 calls cboSpeed_Click(2, index).
  constexpr Handler handlers[6] = {
      &ConnectionPage::cboPort_Click,      &ConnectionPage::cboSpeed_Click,
      &ConnectionPage::cboBits_Click,      &ConnectionPage::cboStop_Click,
      &ConnectionPage::cboHandShake_Click, &ConnectionPage::cboTrapDTR_Click};
  for (size_t r = 0; r < rows_.size(); ++r) {
    // Rows are 30 px apart from y 46, so the sixth row (r = 5) sits at y 196 and ends at 218,
    // above the lock check at 232.
    const int y = kFirstRowY + static_cast<int>(r) * kRowStep;
    QLabel* caption =
        label(this, {8, y, 138, 22}, "lblRow", QString::fromUtf8(ConnectionPage::RowLabels[r]));
    caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    for (int n = 1; n <= 2; ++n) {
      const QString name = QString("%1%2").arg(kRowNames[r]).arg(n);
      rows_[r](n) =
          combo(this, {kColumnX(n), y, kColumnWidth, 22}, name.toLatin1().constData(),
                [this, handler = handlers[r], n](int index) { (page_.*handler)(n, index); });
    }
  }
  chkLock_ =
      check(this, {8, 232, 430, 22}, "chkLock", [this](bool on) { page_.chkLock_Click(on); });
  label(this, {8, 266, 60, 22}, "lblBuffer", QString::fromUtf8(ConnectionPage::BufferLabel));
  cboBuffer_ = combo(this, {72, 266, 366, 22}, "cboBuffer",
                     [this](int index) { page_.cboBuffer_Click(index); });

  // Below the buffers, in the columns of the ports: the device of each chosen COM name and
  // the button that chooses it.
  QLabel* caption = label(this, {8, kDeviceRowY, 138, 22}, "lblDeviceRow",
                          QString::fromUtf8(PortDeviceRow::RowLabel));
  caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  for (int n = 1; n <= 2; ++n) {
    lblDevice_(n) = UiLook::textPanel(this, {kColumnX(n), kDeviceRowY, kColumnWidth, 22},
                                      n == 1 ? "lblDevice1" : "lblDevice2");
    auto* b = new QPushButton(this);
    b->setObjectName(n == 1 ? "cmdDevice1" : "cmdDevice2");
    b->setGeometry(kColumnX(n), kDeviceRowY + 26, kColumnWidth, 24);
    b->setAutoDefault(false);
    // deviceClicked is captured by copy because the constructor's parameter is gone by the time
    // the button is clicked; the inner lambda's reference capture points only at the outer
    // lambda's own copies, which live while forward runs.
    connect(b, &QPushButton::clicked, this,
            [this, deviceClicked, n] { forward([&] { deviceClicked(n); }); });
    cmdDevice_(n) = b;
  }
}

void frmConfigConnectionPage::render() {
  // The logic's six row models, in the order of rows_, so model r paints combo r in each column.
  const std::array<const ConnectionPage::PortCombos*, 6> models{
      &page_.cboPort, &page_.cboSpeed,     &page_.cboBits,
      &page_.cboStop, &page_.cboHandShake, &page_.cboTrapDTR};
  for (int n = 1; n <= 2; ++n) {
    ControlBinding::render(lblPort_(n), page_.lblPort(n));
    for (size_t r = 0; r < rows_.size(); ++r) ControlBinding::render(rows_[r](n), (*models[r])(n));
  }
  ControlBinding::render(chkLock_, page_.chkLock);
  ControlBinding::render(cboBuffer_, page_.cboBuffer);
  // The device row is painted from PortDeviceRow, not from ConnectionPage, after the connection
  // rows.
  for (int n = 1; n <= 2; ++n) {
    ControlBinding::render(lblDevice_(n), devices_.lblDevice(n));
    ControlBinding::render(cmdDevice_(n), devices_.cmdDevice(n));
  }
}

}  // namespace zelkora
