/*
 * Turns the program's messages, prompts and modal dialog logic into Qt windows and returns the
 * operator's answer. MsgBox fills a QMessageBox through prepare, places it, and maps the clicked
 * button back to a MsgAnswer; InputBox does the same with a QInputDialog. ShowModal gets a window
 * from windowFor, which uses the factory and lifetime stored by setWindow, and runs a local event
 * loop until the dialog logic reports itself closed. ShowModal pushes and pops the open_ stack,
 * and boxOwner reads that stack to choose each box's parent.
 */
#include "ui/QtOperator.h"

#include <QAbstractButton>
#include <QEventLoop>
#include <QInputDialog>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>

#include "model/Texts.h"
#include "ui/UiLook.h"

namespace zelkora {

namespace {

struct ButtonSet {
  std::vector<std::pair<QMessageBox::StandardButton, MsgAnswer>> buttons;
};

// Lists the Qt buttons for each set in the order they appear, each paired with the answer it
// returns; Message::defaultButton counts positions in this list from 1.
ButtonSet buttonsOf(MsgButtons kind) {
  using B = QMessageBox;
  switch (kind) {
    case MsgButtons::OK:
      return {{{B::Ok, MsgAnswer::OK}}};
    case MsgButtons::OKCancel:
      return {{{B::Ok, MsgAnswer::OK}, {B::Cancel, MsgAnswer::Cancel}}};
    case MsgButtons::AbortRetryIgnore:
      return {{{B::Abort, MsgAnswer::Abort},
               {B::Retry, MsgAnswer::Retry},
               {B::Ignore, MsgAnswer::Ignore}}};
    case MsgButtons::YesNoCancel:
      return {{{B::Yes, MsgAnswer::Yes}, {B::No, MsgAnswer::No}, {B::Cancel, MsgAnswer::Cancel}}};
    case MsgButtons::YesNo:
      return {{{B::Yes, MsgAnswer::Yes}, {B::No, MsgAnswer::No}}};
    case MsgButtons::RetryCancel:
      return {{{B::Retry, MsgAnswer::Retry}, {B::Cancel, MsgAnswer::Cancel}}};
  }
  // Reached only for a value outside the listed cases, which then gets a single OK.
  return {{{B::Ok, MsgAnswer::OK}}};
}

// Exclamation uses Qt's Warning icon; None and any unlisted value give no icon.
QMessageBox::Icon iconOf(MsgIcon icon) {
  switch (icon) {
    case MsgIcon::Critical:
      return QMessageBox::Critical;
    case MsgIcon::Question:
      return QMessageBox::Question;
    case MsgIcon::Exclamation:
      return QMessageBox::Warning;
    case MsgIcon::Information:
      return QMessageBox::Information;
    case MsgIcon::None:
      break;
  }
  return QMessageBox::NoIcon;
}

// Russian captions for the standard buttons, whatever the system's language.
QString captionOf(QMessageBox::StandardButton button) {
  switch (button) {
    case QMessageBox::Ok:
      return "OK";
    case QMessageBox::Cancel:
      return "Отмена";
    case QMessageBox::Abort:
      return "Стоп";
    case QMessageBox::Retry:
      return "Повтор";
    case QMessageBox::Ignore:
      return "Пропустить";
    case QMessageBox::Yes:
      return "Да";
    case QMessageBox::No:
      return "Нет";
    default:
      return {};
  }
}

}  // namespace

// Swallows every close request and every Escape press sent to the watched box; other keys still
// reach the box, so Enter and the buttons answer as usual.
bool QtOperator::EscapeGuard::eventFilter(QObject*, QEvent* event) {
  if (event->type() == QEvent::Close) {
    event->ignore();
    return true;
  }
  if (event->type() == QEvent::KeyPress) {
    return static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape;
  }
  return false;
}

std::map<QAbstractButton*, MsgAnswer> QtOperator::prepare(QMessageBox& box,
                                                          const Message& message) {
  // An empty title falls back to the program's own title.
  box.setWindowTitle(
      QString::fromStdString(message.title.empty() ? texts::ProgramTitle : message.title));
  box.setText(UiLook::displayText(message.text));
  // Plain text keeps characters such as < and & from being read as rich-text markup.
  box.setTextFormat(Qt::PlainText);
  box.setIcon(iconOf(message.icon));
  const ButtonSet set = buttonsOf(message.buttons);
  std::map<QAbstractButton*, MsgAnswer> answers;
  bool hasCancel = false;
  for (size_t i = 0; i < set.buttons.size(); ++i) {
    // The map is keyed by the button addButton returns, which is what clickedButton later gives
    // back.
    QPushButton* b = box.addButton(set.buttons[i].first);
    b->setText(captionOf(set.buttons[i].first));
    answers[b] = set.buttons[i].second;
    hasCancel = hasCancel || set.buttons[i].first == QMessageBox::Cancel;
    // defaultButton counts from 1: with YesNoCancel, 2 makes No the default, while 0 or a number
    // past the last button sets no default here.
    if (static_cast<int>(i) + 1 == message.defaultButton) box.setDefaultButton(b);
  }
  if (hasCancel) {
    // Escape then answers Cancel, the one neutral choice.
    box.setEscapeButton(box.button(QMessageBox::Cancel));
  } else if (set.buttons.size() > 1) {
    // Yes/No and Abort/Retry/Ignore have no neutral answer: the box has no close box,
    // and Escape does not pick one of the answers for the operator.
    box.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    box.installEventFilter(&escapeGuard_);
  }
  return answers;
}

// Walks the open dialog windows from the innermost outwards, skipping null slots and hidden
// windows. A slot is null for a dialog shown without a window, or once QPointer clears for a
// deleted window.
QWidget* QtOperator::boxOwner() const {
  for (auto it = open_.rbegin(); it != open_.rend(); ++it) {
    if (*it != nullptr && (*it)->isVisible()) return *it;
  }
  // With no visible dialog and no visible panel the box gets no parent.
  return owner_ != nullptr && owner_->isVisible() ? owner_.data() : nullptr;
}

// Sizes the box to its contents first so that centring uses its real size.
void QtOperator::place(QWidget& box) {
  box.adjustSize();
  DialogWindow::CentreOn(box, box.parentWidget());
}

MsgAnswer QtOperator::MsgBox(const Message& message) {
  QMessageBox box(boxOwner());
  const auto answers = prepare(box, message);
  place(box);
  box.exec();
  // clickedButton is null when the box closed without a click, and find then misses.
  auto it = answers.find(box.clickedButton());
  if (it != answers.end()) return it->second;
  // When no mapped button was clicked, a box with only OK reports OK and any other set reports
  // Cancel.
  return message.buttons == MsgButtons::OK ? MsgAnswer::OK : MsgAnswer::Cancel;
}

std::string QtOperator::InputBox(const std::string& prompt, const std::string& title,
                                 const std::string& proposed) {
  QInputDialog dialog(boxOwner());
  dialog.setWindowTitle(QString::fromStdString(title));
  dialog.setLabelText(UiLook::displayText(prompt));
  dialog.setTextValue(QString::fromStdString(proposed));
  dialog.setOkButtonText("OK");
  dialog.setCancelButtonText("Отмена");
  place(dialog);
  // Cancel or a close gives an empty string, the same as an accepted empty entry.
  if (dialog.exec() != QDialog::Accepted) return {};
  return dialog.textValue().toStdString();
}

// Registering a kind again replaces its factory and lifetime and drops any kept window, so the
// next showing builds a fresh one.
void QtOperator::setWindow(ModalDialog::Kind kind, WindowFactory factory, Lifetime lifetime) {
  factories_[kind] = std::move(factory);
  lifetimes_[kind] = lifetime;
  kept_.erase(kind);
}

std::shared_ptr<DialogWindow> QtOperator::windowFor(ModalDialog& dialog) {
  const ModalDialog::Kind kind = dialog.kind();
  auto factory = factories_.find(kind);
  if (factory == factories_.end()) return nullptr;
  // A kept entry holding null is passed over and a new window is made.
  if (auto kept = kept_.find(kind); kept != kept_.end() && kept->second) {
    kept->second->rebind(dialog);
    kept->second->centreOn(owner_);
    return kept->second;
  }
  // The owner deletes its child windows when it goes first.
  std::unique_ptr<DialogWindow> made = factory->second(dialog, owner_);
  // The window has owner_ as its Qt parent, so Qt may delete it first; the deleter goes through a
  // QPointer, which is null by then, and deleting null does nothing.
  QPointer<DialogWindow> guard(made.get());
  std::shared_ptr<DialogWindow> window(made.release(),
                                       [guard](DialogWindow*) { delete guard.data(); });
  // lifetimes_ has an entry here because setWindow writes both maps together; kept_ holds a kept
  // window after the caller's pointer is gone.
  if (lifetimes_[kind] == Lifetime::Kept) kept_[kind] = window;
  return window;
}

void QtOperator::ShowModal(ModalDialog& dialog) {
  std::shared_ptr<DialogWindow> window = windowFor(dialog);
  QEventLoop loop;
  // Installed before Form_Load so that changes made while loading are rendered too; it holds
  // window and loop by reference, which is why it is cleared before they go out of scope.
  dialog.onChanged = [&] {
    if (window) window->renderLogic();
    if (dialog.closed()) loop.quit();
  };
  dialog.Form_Load();
  // Boxes the dialog raises belong to its window, wherever the panel is.
  open_.push_back(window.get());
  // A dialog that closes during Form_Load never shows a window or enters the loop.
  if (!dialog.closed()) {
    if (window) {
      window->setModal(true);
      window->show();
      window->renderLogic();
    }
    dialog.Form_Activate();
    // A dialog without a window of its own is asked to close, so that it can never wait
    // unseen; one that closes only by itself (the splash) keeps its time.
    if (!window && !dialog.closed()) dialog.Form_QueryUnload();
    if (!dialog.closed()) loop.exec();
  }
  // Pops what this call pushed, so nested ShowModal calls keep the stack matched.
  open_.pop_back();
  dialog.onChanged = nullptr;
  // A kept window is only hidden until its next showing; a per-showing window is deleted when the
  // local shared_ptr goes at the end of this call.
  if (window) window->hide();
}

}  // namespace zelkora
