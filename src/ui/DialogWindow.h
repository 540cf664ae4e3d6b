#pragma once
// Base of the windows of modal dialogs whose logic lives in the core: the window renders
// the logic when it changes and hands its own close request to it.

#include <QDialog>

#include "model/ModalDialog.h"

namespace zelkora {

class DialogWindow : public QDialog {
  Q_OBJECT
 public:
  DialogWindow(ModalDialog& logic, QWidget* owner) : QDialog(owner), logic_(&logic) {}
  // Paints the logic's current state.
  virtual void renderLogic() = 0;
  // A kept window shows the next dialog of its kind: it renders and answers that one.
  void rebind(ModalDialog& logic) { logic_ = &logic; }
  // Moves `window` (of its present size) to the centre of `owner` when the owner is on
  // screen, else of the screen; it stays on the screen either way.
  static void CentreOn(QWidget& window, QWidget* owner);
  // Centres the window (of its fixed size) on the owner when the owner is on screen,
  // else on the screen: the panel that owns most dialogs is usually hidden.
  void centreOn(QWidget* owner);

 protected:
  void closeEvent(QCloseEvent* event) override;
  void reject() override { logic_->Form_QueryUnload(); }
  ModalDialog& logic() { return *logic_; }

 private:
  ModalDialog* logic_;
};

}  // namespace zelkora
