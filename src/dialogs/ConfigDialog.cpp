#include "dialogs/ConfigDialog.h"

#include <algorithm>
#include <utility>

namespace zelkora {

ConfigDialog::ConfigDialog(Context context)
    : program_(std::move(context)),
      ctx_{program_.op, program_.settings, program_.isNT, false, [this] { showChanges(); }},
      connectionPage(ctx_),
      deviceRow(ctx_, program_.comDevices, program_.eventLog),
      adapterPage(ctx_, connectionPage.lblPort, program_.adapterDescription),
      optionsPage(ctx_),
      interfacePage(ctx_) {}

void ConfigDialog::Form_Load() {
  LoadControls();
  // Devices that come or go while the dialog is open show at once.
  program_.comDevices.viewer = [this] { deviceRow.DevicesChanged(); };
  showChanges();
}

void ConfigDialog::Form_Activate() {
  ctx_.visible = true;
  connectionPage.PortReaction();
  showChanges();
}

void ConfigDialog::showChanges() {
  deviceRow.Refresh(connectionPage.cboPort);
  changed();
}

void ConfigDialog::cmdDevice_Click(int n) {
  deviceRow.cmdDevice_Click(n, connectionPage.cboPort(n).index + 1);
}

void ConfigDialog::Form_QueryUnload() {
  close();
}

void ConfigDialog::LoadControls() {
  const Settings& s = program_.settings;
  // Each page loads in the order its own cascades rely on. The pages do not depend on one
  // another's order: the only reach across is the adapter page naming page 0's columns.
  optionsPage.Load(s);
  interfacePage.Load(s);
  adapterPage.Load(s);
  connectionPage.Load(s);
  program_.comDevices.refresh();
  deviceRow.Load();
  sst = std::clamp<int>(s.ConfigLastTab, 0, static_cast<int>(TabCaptions.size()) - 1);
}

void ConfigDialog::StoreControls() {
  Settings& s = program_.settings;
  optionsPage.Store(s);
  interfacePage.Store(s);
  connectionPage.Store(s);
  adapterPage.Store(s);
}

void ConfigDialog::sst_Click(int tab) {
  if (tab < 0 || tab >= static_cast<int>(TabCaptions.size())) return;
  sst = tab;
  changed();
}

void ConfigDialog::cmdOK_Click() {
  StoreControls();
  deviceRow.Store();
  if (program_.apply) program_.apply();
  close();
}

void ConfigDialog::cmdCancel_Click() {
  close();
}

void ConfigDialog::close() {
  program_.comDevices.viewer = nullptr;
  program_.settings.ConfigLastTab = static_cast<uint8_t>(sst);
  Unload();
}

}  // namespace zelkora
