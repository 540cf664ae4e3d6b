/*
 * Runs the simulated world with real Qt windows bound to the program, so tests drive it the way an
 * operator would. The constructor routes tray clicks to the tray menu and sends every modal dialog
 * to showInWindow, which pairs the dialog with its registered window, runs the next queued script
 * on it and spins the loop until it closes. rightClickTray pops the tray menu and picks an item
 * from inside the menu's own loop.
 */
#include "UiWorld.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QTimer>

#include "ui/WindowSet.h"

namespace zelkora::test {

UiWorld::UiWorld(IoPorts* parallelPort) : World(parallelPort, &front) {
  // The program lives in the tray, as on a desktop with a notification area.
  sysTray.hasNotificationArea = [] { return true; };
  mainWindow.bind(program);
  WindowSet::registerDialogs(windows_, program, mainWindow);
  sysTray.MouseDown = [this](int button) { program.trayMenu.Tray_MouseDown(button); };
  sysTray.DblClick = [this](int button) { program.trayMenu.Tray_DblClick(button); };
  op.defaultDialog = [this](ModalDialog& dialog) { showInWindow(dialog); };
}

UiWorld::~UiWorld() {
  // The windows outlive the program built on them; nothing may call back into it.
  sysTray.MouseDown = nullptr;
  sysTray.DblClick = nullptr;
  mainWindow.hide();
}

frmMain& UiWorld::painted() {
  mainWindow.flush();
  return mainWindow;
}

bool UiWorld::press(const char* name) {
  QPushButton& b = button(name);
  // A disabled button, or a disabled main window, reports false without clicking.
  if (!b.isEnabled() || !mainWindow.isEnabled()) return false;
  b.click();
  return true;
}

void UiWorld::showInWindow(ModalDialog& dialog) {
  std::shared_ptr<DialogWindow> shown = windows_.windowFor(dialog);
  if (!shown) {
    ADD_FAILURE() << "no window for a dialog of kind " << static_cast<int>(dialog.kind());
    return;
  }
  // Captures the local pointer by reference, so it is cleared before this method returns.
  dialog.onChanged = [&shown] { shown->renderLogic(); };
  shown->show();
  shown->renderLogic();
  if (!dialogScripts_.empty()) {
    // Scripts are consumed first in, first out, one per dialog shown.
    DialogScript script = std::move(dialogScripts_.front());
    dialogScripts_.erase(dialogScripts_.begin());
    script(dialog, *shown);
  }
  // A script may already have closed the dialog; otherwise wait up to 3600 × 1000 ms, one hour.
  if (!dialog.closed() && !loop.runUntil([&dialog] { return dialog.closed(); }, 3600 * 1000)) {
    ADD_FAILURE() << "a modal dialog stayed open for an hour";
  }
  dialog.onChanged = nullptr;
  shown->hide();
}

bool UiWorld::rightClickTray(const std::function<void(QMenu&)>& inMenu, TrayMenuItem choice) {
  QMenu& popup = mainMenu.menu();
  bool shown = false;
  // The menu runs its own loop; the operator acts once it is up.
  auto connection = QObject::connect(&popup, &QMenu::aboutToShow, [&] {
    shown = true;
    // Deferred so the operator acts once the menu's own loop is running.
    QTimer::singleShot(0, &popup, [&] {
      if (inMenu) inMenu(popup);
      QAction* chosen = mainMenu.action(choice);
      if (chosen != nullptr && chosen->isEnabled()) {
        popup.setActiveAction(chosen);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(&popup, &enter);
      }
      // Hiding ends the menu's loop so that activated below returns.
      if (popup.isVisible()) popup.hide();
    });
  });
  sysTray.activated(QSystemTrayIcon::Context);
  QObject::disconnect(connection);
  return shown;
}

}  // namespace zelkora::test
