// Where a message box or the input box appears: owned by, and centred on, the window the
// operator acted in (the dialog open at the moment, else the panel when it is on screen),
// and centred on the screen when no such window is on screen (the panel hidden in the tray).

#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <functional>

#include "ui/DialogWindow.h"
#include "ui/QtOperator.h"

namespace zelkora::test {
namespace {

// A dialog whose activation raises what the test asks for, then closes.
class AskingDialog : public ModalDialog {
 public:
  explicit AskingDialog(std::function<void()> ask) : ask_(std::move(ask)) {}
  Kind kind() const override { return Kind::About; }
  void Form_Activate() override {
    ask_();
    Unload();
  }

 private:
  std::function<void()> ask_;
};

class PlainWindow : public DialogWindow {
 public:
  PlainWindow(ModalDialog& logic, QWidget* owner) : DialogWindow(logic, owner) {
    setFixedSize(420, 300);
    centreOn(nullptr);
  }
  void renderLogic() override {}
};

struct Seen {
  QWidget* owner = nullptr;
  QPoint centre;
};

// Answers the next box once it is up, noting its owner and where its centre lies.
void answerNextBox(Seen& seen) {
  QTimer::singleShot(0, [&seen] {
    QWidget* box = QApplication::activeModalWidget();
    if (qobject_cast<QMessageBox*>(box) == nullptr && qobject_cast<QInputDialog*>(box) == nullptr) {
      answerNextBox(seen);
      return;
    }
    seen.owner = box->parentWidget();
    seen.centre = box->frameGeometry().center();
    if (auto* message = qobject_cast<QMessageBox*>(box)) message->accept();
    if (auto* input = qobject_cast<QInputDialog*>(box)) input->reject();
  });
}

bool near(QPoint a, QPoint b) {
  return (a - b).manhattanLength() <= 4;
}

class BoxPlacement : public ::testing::Test {
 protected:
  BoxPlacement() {
    panel.setFixedSize(477, 182);
    panel.move(40, 30);  // far from the middle of the screen
    op.setWindow(ModalDialog::Kind::About, [this](ModalDialog& logic, QWidget* owner) {
      auto window = std::make_unique<PlainWindow>(logic, owner);
      dialogWindow = window.get();
      return window;
    });
  }
  QPoint screenCentre() const {
    return QGuiApplication::primaryScreen()->availableGeometry().center();
  }

  QWidget panel;
  QtOperator op{&panel};
  QWidget* dialogWindow = nullptr;
};

TEST_F(BoxPlacement, ABoxFromADialogBelongsToTheDialogWhereverThePanelIs) {
  for (bool panelShown : {false, true}) {
    SCOPED_TRACE(panelShown ? "panel on screen" : "panel in the tray");
    panel.setVisible(panelShown);
    Seen message, input;
    QPoint dialogCentre;
    AskingDialog dialog([&] {
      dialogCentre = dialogWindow->frameGeometry().center();
      answerNextBox(message);
      op.MsgBox({"Неверный адрес", MsgButtons::OK, MsgIcon::Exclamation, ""});
      answerNextBox(input);
      op.InputBox("Адрес", "Korvane", "378");
    });
    op.ShowModal(dialog);
    EXPECT_EQ(message.owner, dialogWindow);
    EXPECT_TRUE(near(message.centre, dialogCentre));
    EXPECT_EQ(input.owner, dialogWindow);
    EXPECT_TRUE(near(input.centre, dialogCentre));
  }
}

TEST_F(BoxPlacement, WithoutADialogTheVisiblePanelOrElseTheScreen) {
  Seen hidden, shown;
  answerNextBox(hidden);
  op.MsgBox({"Файл невозможно открыть, так как он не существует!", MsgButtons::OK,
             MsgIcon::Exclamation, "Zelkora.txt"});
  EXPECT_EQ(hidden.owner, nullptr) << "not the hidden panel";
  EXPECT_TRUE(near(hidden.centre, screenCentre()));

  panel.show();
  answerNextBox(shown);
  op.MsgBox({"Zelkora® Включен !  Разъединить ?", MsgButtons::OK, MsgIcon::Question, ""});
  EXPECT_EQ(shown.owner, &panel);
  EXPECT_TRUE(near(shown.centre, panel.frameGeometry().center()));
  panel.hide();
}

}  // namespace
}  // namespace zelkora::test
