// The warning window from the shipped skin: its size and shape, which button
// answers at release, the hot button's look, Escape and Enter.
#include "skin/warning_dlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include "skin/skin_images.h"
#include "tests/test_support.h"

namespace velmora::skin {
namespace {

class WarningTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    layout_ = new SkinLayout;
    ASSERT_TRUE(LoadPageLayout(testing::SourcePath("skins"), *layout_, [](std::string_view) {}));
    ASSERT_TRUE(LoadWarningLayout(*layout_, [](std::string_view) {}));
  }
  static void TearDownTestSuite() { delete layout_; }

  static QPoint Centre(int button) {
    return ToQRect(layout_->warningButtons[static_cast<std::size_t>(button)]).center();
  }
  static void Mouse(QWidget& w, QEvent::Type type, QPoint at) {
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
    QMouseEvent event(type, QPointF(at), QPointF(w.mapToGlobal(at)), button, held, Qt::NoModifier);
    QApplication::sendEvent(&w, &event);
  }
  static void Key(QWidget& w, int key) {
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(&w, &event);
  }

  static inline SkinLayout* layout_ = nullptr;
};

TEST_F(WarningTest, SizedAndShapedByTheMaskAtThePosition) {
  const QImage mask = LoadSkinImage(layout_->File(files::kWarningMask));
  ASSERT_FALSE(mask.isNull());
  WarningDlg dialog(*layout_, QPoint(40, 70));
  EXPECT_EQ(dialog.size(), mask.size());
  EXPECT_EQ(dialog.pos(), QPoint(40, 70));
  EXPECT_EQ(dialog.mask(), MaskRegion(mask));
}

TEST_F(WarningTest, ReleaseOnAButtonAnswers) {
  for (int button : {0, 1}) {
    WarningDlg dialog(*layout_, QPoint(0, 0));
    dialog.open();
    Mouse(dialog, QEvent::MouseMove, Centre(button));
    Mouse(dialog, QEvent::MouseButtonPress, Centre(button));
    Mouse(dialog, QEvent::MouseButtonRelease, Centre(button));
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), button == 0 ? WarningDlg::kGoOn : WarningDlg::kCancel);
  }
}

TEST_F(WarningTest, PressOnGoOnReleasedOutsideEndsNothing) {
  WarningDlg dialog(*layout_, QPoint(0, 0));
  dialog.open();
  Mouse(dialog, QEvent::MouseMove, Centre(0));
  Mouse(dialog, QEvent::MouseButtonPress, Centre(0));
  Mouse(dialog, QEvent::MouseMove, QPoint(1, 1));
  EXPECT_EQ(dialog.hotButton(), WarningDlg::kHotNone);
  Mouse(dialog, QEvent::MouseButtonRelease, QPoint(1, 1));
  EXPECT_TRUE(dialog.isVisible());
  dialog.reject();
}

TEST_F(WarningTest, EscapeCancelsEnterDoesNothing) {
  WarningDlg dialog(*layout_, QPoint(0, 0));
  dialog.open();
  Key(dialog, Qt::Key_Return);
  Key(dialog, Qt::Key_Enter);
  EXPECT_TRUE(dialog.isVisible());
  Key(dialog, Qt::Key_Escape);
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(dialog.result(), WarningDlg::kCancel);
}

TEST_F(WarningTest, HotButtonShowsTheOverImage) {
  const QImage normal =
      LoadSkinImage(layout_->File(files::kWarningNormal)).convertToFormat(QImage::Format_RGB32);
  const QImage over = LoadSkinImage(layout_->File(files::kWarningOver)).convertToFormat(QImage::Format_RGB32);
  WarningDlg dialog(*layout_, QPoint(0, 0));
  dialog.show();
  Mouse(dialog, QEvent::MouseMove, Centre(1));
  const QImage shot = dialog.grab().toImage().convertToFormat(QImage::Format_RGB32);
  // A corner pixel of each button, away from the centred texts.
  const QPoint cancel = ToQRect(layout_->warningButtons[1]).topLeft() + QPoint(1, 1);
  const QPoint goOn = ToQRect(layout_->warningButtons[0]).topLeft() + QPoint(1, 1);
  ASSERT_NE(over.pixel(cancel), normal.pixel(cancel));
  ASSERT_NE(over.pixel(goOn), normal.pixel(goOn));
  EXPECT_EQ(shot.pixel(cancel), over.pixel(cancel));
  EXPECT_EQ(shot.pixel(goOn), normal.pixel(goOn));
}

}  // namespace
}  // namespace velmora::skin
