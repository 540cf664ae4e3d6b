// The panel's position is written back into the settings whenever the panel loses
// activation, as the operator leaves it for another window; not only when the program's
// own commands (hide, shutdown) record it.

#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>

#include "UiWorld.h"

namespace zelkora::test {
namespace {

// As the window system does it when the operator clicks a window.
void activate(QWidget& window) {
  window.activateWindow();
  for (int i = 0; i < 20 && !window.isActiveWindow(); ++i) QApplication::processEvents();
}

TEST(PanelPosition, LosingActivationRecordsWhereThePanelIs) {
  UiWorld world;
  world.settings().SaveCplON = false;
  world.settings().CplON = true;
  ASSERT_TRUE(world.start());
  frmMain& panel = world.panelWindow();
  ASSERT_TRUE(panel.isVisible());
  QWidget elsewhere;
  elsewhere.show();

  activate(panel);
  ASSERT_TRUE(panel.isActiveWindow());
  panel.move(Twips{6000, 4500});  // the operator drags it to 400, 300
  activate(elsewhere);
  EXPECT_FALSE(panel.isActiveWindow());
  EXPECT_EQ(world.settings().PosMainX, panel.position().x);
  EXPECT_EQ(world.settings().PosMainY, panel.position().y);
  EXPECT_EQ(world.settings().PosMainX, 6000);
  EXPECT_EQ(world.settings().PosMainY, 4500);

  // Minimised, its place is neither restored nor recorded.
  activate(panel);
  panel.minimize();
  panel.QWidget::move(10, 10);
  activate(elsewhere);
  EXPECT_EQ(world.settings().PosMainX, 6000);
}

}  // namespace
}  // namespace zelkora::test
