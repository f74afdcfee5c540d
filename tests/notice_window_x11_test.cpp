// The driver's own notice window on a real X server (Xvfb) with openbox as
// the window manager and no notification server: what it draws, where, that
// it never takes the focus, and that it goes away by itself.
#include "app/notice_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include "app/feedback_notifier.h"
#include "app/orv_menu.h"
#include "i18n/ui_language.h"

// Last: Xlib's macros (None, Bool) clash with the names of the headers above.
#include <X11/Xlib.h>

namespace velmora {
namespace {

// The window X gives the keyboard to, or 0.
unsigned long KeyboardFocus() {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return 0;
  Window focus = 0;
  int revert = 0;
  XGetInputFocus(display, &focus, &revert);
  XCloseDisplay(display);
  return focus;
}

bool IsText(QRgb pixel) {
  return qRed(pixel) > 200 && qGreen(pixel) > 200 && qBlue(pixel) > 200;
}

// The box around the text's pixels in image, and how many there are.
struct TextPixels {
  QRect box;
  int count = 0;
};

// Right of the icon (whose drawing has white in it too).
constexpr int kTextStart = 14 + 32 + 1;

TextPixels FindText(const QImage& image) {
  TextPixels found;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = kTextStart; x < image.width(); ++x) {
      if (!IsText(image.pixel(x, y))) continue;
      ++found.count;
      found.box = found.box.united(QRect(x, y, 1, 1));
    }
  }
  return found;
}

class NoticeWindowTest : public ::testing::Test {
 protected:
  void TearDown() override {
    i18n::InstallTranslations(i18n::UiLanguage::kChinese);
    if (windowManager.state() == QProcess::NotRunning) return;
    windowManager.terminate();
    windowManager.waitForFinished(3000);
  }

  // game shown, openbox started and managing it, and game holding the
  // keyboard.
  bool StartWindowManagerAndFocus(QWidget& game) {
    game.show();
    if (!QTest::qWaitForWindowExposed(&game)) return false;
    windowManager.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
    if (!windowManager.waitForStarted(5000)) return false;
    // Managed once openbox has put it into a frame of its own.
    const bool managed = QTest::qWaitFor(
        [&] {
          Display* display = XOpenDisplay(nullptr);
          if (display == nullptr) return false;
          Window root = 0, parent = 0, *children = nullptr;
          unsigned int count = 0;
          XQueryTree(display, static_cast<Window>(game.winId()), &root, &parent, &children, &count);
          if (children) XFree(children);
          XCloseDisplay(display);
          return parent != root;
        },
        10000);
    if (!managed) return false;
    // openbox hands no focus to a window shown without a user's click (its
    // focus-stealing rule): the test gives it, as a click would.
    return QTest::qWaitFor(
        [&] {
          if (KeyboardFocus() == game.winId()) return true;
          Display* display = XOpenDisplay(nullptr);
          if (display == nullptr) return false;
          XSetInputFocus(display, static_cast<Window>(game.winId()), RevertToParent, CurrentTime);
          XCloseDisplay(display);
          return false;
        },
        5000);
  }

  QProcess windowManager;
};

TEST_F(NoticeWindowTest, DrawsEachLanguagesTextInsideItsFrameInTheMenuColours) {
  const struct {
    i18n::UiLanguage language;
    const char* expected;
  } cases[] = {
      {i18n::UiLanguage::kEnglish, "DPI level 2 of 3: 1600 DPI"},
      {i18n::UiLanguage::kChinese, "DPI 档位 2/3：1600 DPI"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    ASSERT_TRUE(i18n::InstallTranslations(c.language) || c.language == i18n::UiLanguage::kEnglish);
    const QString text = FeedbackText(
        {.kind = FeedbackEvent::Kind::kDpiLevel, .levelPlace = 2, .enabledLevels = 3, .resolution = 1600});
    EXPECT_EQ(text.toStdString(), c.expected);

    NoticeWindow notice;
    notice.Show(text.toStdString(), FeedbackNotifier::kIconName);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&notice));
    const QImage image = notice.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(image.isNull());
    // The frame's teal under the text's line, left of it and right of it.
    const QRgb inside = image.pixel(image.width() - 6, image.height() / 2);
    EXPECT_NEAR(qRed(inside), qRed(kOrvMenuBackground), 12);
    EXPECT_NEAR(qGreen(inside), qGreen(kOrvMenuBackground), 12);
    EXPECT_NEAR(qBlue(inside), qBlue(kOrvMenuBackground), 12);
    // The text is there, whole: its pixels keep clear of the frame's edges
    // on every side (a clipped text runs into the edge).
    const TextPixels drawn = FindText(image);
    EXPECT_GT(drawn.count, 60);
    EXPECT_GT(drawn.box.left(), kTextStart);
    EXPECT_GE(drawn.box.top(), 6);
    EXPECT_LE(drawn.box.right(), image.width() - 8);
    EXPECT_LE(drawn.box.bottom(), image.height() - 6);
    EXPECT_GT(drawn.box.width(), image.width() / 2);
  }
}

TEST_F(NoticeWindowTest, ShowsAtTheBottomCentreWithoutTakingTheFocusAndGoesAway) {
  QWidget game;
  game.resize(300, 200);
  ASSERT_TRUE(StartWindowManagerAndFocus(game)) << "openbox is needed (apt-get install openbox)";
  const unsigned long focusBefore = KeyboardFocus();

  NoticeWindow notice;
  notice.Show("Slot 2", FeedbackNotifier::kIconName);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&notice));
  EXPECT_TRUE(notice.windowHandle()->flags() & Qt::WindowDoesNotAcceptFocus);
  EXPECT_TRUE(notice.windowHandle()->flags() & Qt::WindowTransparentForInput);
  // The window manager had time to hand the focus over, had it wanted to.
  QTest::qWait(300);
  EXPECT_EQ(KeyboardFocus(), focusBefore);
  EXPECT_EQ(QApplication::activeWindow(), &game);

  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  const QRect frame = notice.frameGeometry();
  EXPECT_NEAR(frame.center().x(), screen.center().x(), 2);
  EXPECT_GT(frame.top(), screen.center().y());
  EXPECT_LT(frame.bottom(), screen.bottom());
  // On the screen itself, not only in the widget: the menu's teal.
  const QImage shown = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
  const QRgb onScreen = shown.pixel(frame.right() - 6, frame.center().y());
  EXPECT_NEAR(qGreen(onScreen), qGreen(kOrvMenuBackground), 30);
  EXPECT_NEAR(qBlue(onScreen), qBlue(kOrvMenuBackground), 30);

  // A new text a second later updates the same window and keeps it for
  // another moment from then.
  QTest::qWait(1000);
  notice.Show("Slot 3", FeedbackNotifier::kIconName);
  QTest::qWait(1000);
  EXPECT_TRUE(notice.isVisible());
  EXPECT_EQ(notice.text(), QStringLiteral("Slot 3"));
  EXPECT_TRUE(QTest::qWaitFor([&] { return !notice.isVisible(); }, 1500));
  EXPECT_EQ(KeyboardFocus(), focusBefore);
}

}  // namespace
}  // namespace velmora
