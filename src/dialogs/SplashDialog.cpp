#include "dialogs/SplashDialog.h"

#include <utility>

#include "dialogs/AboutDialog.h"

namespace zelkora {

SplashDialog::SplashDialog(Context context)
    : ctx_(std::move(context)), tmrTimeOut_(ctx_.loop.createTimer()) {
  tmrTimeOut_->setInterval(ShowMs);
  tmrTimeOut_->onTick = [this] { tmrTimeOut_Timer(); };
}

void SplashDialog::Form_Load() {
  AboutDialog about(ctx_.about);
  about.Form_Load();
  lblVer = about.lblVer.caption;
  changed();
}

void SplashDialog::Form_Activate() {
  ctx_.trayReady = false;
  changed();
  tmrTimeOut_->setEnabled(true);
}

void SplashDialog::tmrTimeOut_Timer() {
  tmrTimeOut_->setEnabled(false);
  ctx_.trayReady = true;
  Unload();
}

}  // namespace zelkora
