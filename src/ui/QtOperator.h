#pragma once
// Message boxes, the input box and modal dialogs on Qt, each run in a nested event loop
// in which port events and timers go on. A box belongs to the window the operator acted
// in: the dialog open at the moment, else the panel when it is on screen; it is centred on
// that window, or on the screen when there is none.

#include <QMessageBox>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>

#include "model/ModalDialog.h"
#include "model/Operator.h"
#include "ui/DialogWindow.h"

namespace zelkora {

class QtOperator : public Operator {
 public:
  using WindowFactory =
      std::function<std::unique_ptr<DialogWindow>(ModalDialog& logic, QWidget* owner)>;

  explicit QtOperator(QWidget* owner) : owner_(owner) {}
  MsgAnswer MsgBox(const Message& message) override;
  std::string InputBox(const std::string& prompt, const std::string& title,
                       const std::string& proposed) override;
  void ShowModal(ModalDialog& dialog) override;

  // Whether a kind's window is made for each showing, or made once and kept for the
  // next showings (a dialog that recurs unattended, such as the countdown after every
  // fault: Qt's caches keep what each fresh set of styled widgets paints).
  enum class Lifetime { PerShowing, Kept };
  // The window shown for each kind of dialog.
  void setWindow(ModalDialog::Kind kind, WindowFactory factory,
                 Lifetime lifetime = Lifetime::PerShowing);
  // The window for the dialog, owned by the panel: a new one, or the kind's kept window
  // bound to this dialog and centred again; none for a kind without one.
  std::shared_ptr<DialogWindow> windowFor(ModalDialog& dialog);

  // Fills a box for the message: title, text with its line breaks, icon, buttons with
  // Russian captions; returns the answer of each button.
  std::map<QAbstractButton*, MsgAnswer> prepare(QMessageBox& box, const Message& message);

 private:
  // Keeps a box without a neutral answer from closing by Escape or its close request.
  class EscapeGuard : public QObject {
   public:
    bool eventFilter(QObject* watched, QEvent* event) override;
  };
  QWidget* boxOwner() const;
  static void place(QWidget& box);

  QPointer<QWidget> owner_;
  std::vector<QPointer<QWidget>> open_;  // the windows of the dialogs open now, innermost last
  EscapeGuard escapeGuard_;
  std::map<ModalDialog::Kind, WindowFactory> factories_;
  std::map<ModalDialog::Kind, Lifetime> lifetimes_;
  std::map<ModalDialog::Kind, std::shared_ptr<DialogWindow>> kept_;
};

}  // namespace zelkora
