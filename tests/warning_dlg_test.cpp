// The warning window from the shipped skin: its size and shape, which button
// answers at release, the hot button's look, Escape and Enter.
#include "skin/warning_dlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>

#include "i18n/ui_language.h"
#include "skin/dpi_controls.h"
#include "skin/page_painter.h"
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
  WarningDlg dialog(*layout_, QPoint(40, 70), 1);
  EXPECT_EQ(dialog.size(), mask.size());
  EXPECT_EQ(dialog.pos(), QPoint(40, 70));
  EXPECT_EQ(dialog.mask(), MaskRegion(mask));
}

TEST_F(WarningTest, ReleaseOnAButtonAnswers) {
  for (int button : {0, 1}) {
    WarningDlg dialog(*layout_, QPoint(0, 0), 1);
    dialog.open();
    Mouse(dialog, QEvent::MouseMove, Centre(button));
    Mouse(dialog, QEvent::MouseButtonPress, Centre(button));
    Mouse(dialog, QEvent::MouseButtonRelease, Centre(button));
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), button == 0 ? WarningDlg::kGoOn : WarningDlg::kCancel);
  }
}

TEST_F(WarningTest, PressOnGoOnReleasedOutsideEndsNothing) {
  WarningDlg dialog(*layout_, QPoint(0, 0), 1);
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
  WarningDlg dialog(*layout_, QPoint(0, 0), 1);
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
  WarningDlg dialog(*layout_, QPoint(0, 0), 1);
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

// The skin's message says only that the left click goes; the program's line
// below it names the button that takes it (button 6 keeps it), drawn between
// the message and the buttons, and short enough for the message's width in
// English too.
TEST_F(WarningTest, NamesTheButtonThatTakesTheLeftClick) {
  const QString chinese[] = {
      QStringLiteral("选择其他功能时，左键将移至鼠标第[2]键"),
      QStringLiteral("选择其他功能时，左键将移至鼠标第[3]键"),
      QStringLiteral("选择其他功能时，左键将移至鼠标第[4]键"),
      QStringLiteral("选择其他功能时，左键将移至鼠标第[5]键"),
      QStringLiteral("选择其他功能时，左键将移至鼠标第[6]键"),
      QStringLiteral("鼠标第[6]键将保留左键，其他功能不会生效"),
  };
  const SkinButton& message = layout_->warningButtons[2];
  const QImage normal =
      LoadSkinImage(layout_->File(files::kWarningNormal)).convertToFormat(QImage::Format_RGB32);
  const auto red = [](const QImage& image, const QRect& area) {
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
      for (int x = area.left(); x <= area.right(); ++x) {
        const QRgb p = image.pixel(x, y);
        n += qRed(p) > 200 && qGreen(p) < 80 && qBlue(p) < 80;
      }
    return n;
  };
  for (int k = 1; k <= 6; ++k) {
    SCOPED_TRACE(::testing::Message() << "button " << k);
    WarningDlg dialog(*layout_, QPoint(0, 0), k);
    EXPECT_EQ(dialog.heirLine(), chinese[k - 1]);
    const QRect area = dialog.HeirLineArea();
    EXPECT_EQ(area.top(), message.y + message.height);
    EXPECT_LE(area.bottom(), layout_->warningButtons[0].y);
    const QImage shot = dialog.grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_GT(red(shot, area), red(normal, area) + 20);
    // A picture for a person to look at, where one is asked for.
    const QString screens = qEnvironmentVariable("VELMORA_SCREENS_DIR");
    if (k == 1 && !screens.isEmpty()) shot.save(screens + QStringLiteral("/warning_heir_line.png"));
  }

  i18n::InstallTranslations(i18n::UiLanguage::kEnglish);
  const QFontMetrics metrics(SkinFont());
  for (int k = 1; k <= 6; ++k) {
    const QString line = LeftClickHeirText(k);
    EXPECT_TRUE(line.contains(QStringLiteral("button %1").arg(LeftClickHeir(k)), Qt::CaseInsensitive))
        << line.toStdString();
    EXPECT_LE(metrics.horizontalAdvance(line), message.width) << line.toStdString();
  }
  i18n::InstallTranslations(i18n::UiLanguage::kChinese);
}

// How many pixels of area differ between two pictures.
int Differing(const QImage& a, const QImage& b, const QRect& area) {
  int n = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) n += a.pixel(x, y) != b.pixel(x, y);
  return n;
}

// The window's title and what the skin's question is about are drawn from
// the skin's captions in the window's language, not carried by the image;
// a question of the program's own keeps the title only.
TEST_F(WarningTest, CaptionsGiveTheTitleAlwaysAndTheSkinsSubjectForItsOwnQuestionOnly) {
  RegisterSkinFonts();
  const SkinCaption& title = layout_->warningCaptions[0];
  const SkinCaption& subject = layout_->warningCaptions[1];
  ASSERT_TRUE(title.frame);
  ASSERT_FALSE(subject.frame);
  const QRect titleBox(title.x, title.y, title.width, title.height);
  const QRect subjectBox(subject.x, subject.y, subject.width, subject.height);
  const QImage normal =
      LoadSkinImage(layout_->File(files::kWarningNormal)).convertToFormat(QImage::Format_RGB32);
  const auto shot = [](QWidget& w) { return w.grab().toImage().convertToFormat(QImage::Format_RGB32); };

  WarningDlg leftClick(*layout_, QPoint(0, 0), 1);
  const QImage own = shot(leftClick);
  EXPECT_GT(Differing(own, normal, titleBox), 20);
  EXPECT_GT(Differing(own, normal, subjectBox), 20);
  WarningDlg question(*layout_, QPoint(0, 0), QStringLiteral("恢复出厂设置？"), QStringLiteral("无法撤销。"));
  const QImage asked = shot(question);
  EXPECT_EQ(Differing(asked, own, titleBox), 0);
  EXPECT_EQ(Differing(asked, normal, subjectBox), 0);

  SkinLayout english = *layout_;
  ASSERT_TRUE(ApplyTextSet(english, "en"));
  i18n::InstallTranslations(i18n::UiLanguage::kEnglish);
  WarningDlg inEnglish(english, QPoint(0, 0), 1);
  const QImage englishShot = shot(inEnglish);
  i18n::InstallTranslations(i18n::UiLanguage::kChinese);
  EXPECT_EQ(english.warningCaptions[0].text, "WARNING");
  EXPECT_GT(Differing(englishShot, own, titleBox), 20);
  EXPECT_GT(Differing(englishShot, own, subjectBox), 20);
}

// The red text of the window within area: how many pixels, and the box they
// span.
struct RedInk {
  int count = 0;
  QRect box;
};
RedInk RedIn(const QImage& image, const QRect& area) {
  RedInk ink;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) {
      const QRgb p = image.pixel(x, y);
      if (qRed(p) > 150 && qGreen(p) < 90 && qBlue(p) < 90) {
        ++ink.count;
        ink.box |= QRect(x, y, 1, 1);
      }
    }
  return ink;
}

// text without the two characters before its last one: a picture of a text
// shown whole differs from one of this, where a text cut short (or ended
// with "…") looks the same.
QString ShortOfItsEnd(const QString& text) {
  return text.left(text.size() - 3) + text.right(1);
}

// A question of the program's own in the skin's window, in both languages:
// question and detail shown whole (wrapped where they are longer than their
// line), inside the message field and the line below it, nothing of them
// elsewhere. The questions are the window's own (restore defaults, delete a
// macro), and one longer than the field.
TEST_F(WarningTest, AQuestionOfTheProgramsOwnShowsWholeInsideTheMessageFieldAndTheLineBelow) {
  RegisterSkinFonts();
  const auto window = [](const char* text) { return QCoreApplication::translate("velmora::Window", text); };
  const QRect message = ToQRect(layout_->warningButtons[2]);
  const QImage normal =
      LoadSkinImage(layout_->File(files::kWarningNormal)).convertToFormat(QImage::Format_RGB32);
  const auto shot = [&](const QString& question, const QString& detail) {
    WarningDlg dialog(*layout_, QPoint(0, 0), question, detail);
    return dialog.grab().toImage().convertToFormat(QImage::Format_RGB32);
  };
  for (const i18n::UiLanguage language : {i18n::UiLanguage::kChinese, i18n::UiLanguage::kEnglish}) {
    i18n::InstallTranslations(language);
    const QString longQuestion =
        language == i18n::UiLanguage::kChinese
            ? QStringLiteral(
                  "恢复出厂设置？五个配置和全部宏都将恢复为默认值，当前的按键、DPI 与灯光设置会丢失。")
            : QStringLiteral(
                  "Restore the factory settings? The five slots and every macro go back to their "
                  "defaults.");
    const struct {
      QString question;
      QString detail;
    } cases[] = {
        {window("Restore the factory settings?"),
         window("All five slots and the macros are replaced; this cannot be undone.")},
        {window("Delete the macro \u201c%1\u201d?").arg(QStringLiteral("Combo 12")),
         window("Buttons given this macro lose it when it is saved.")},
        {longQuestion, window("Buttons given this macro lose it when it is saved.")},
    };
    for (std::size_t n = 0; n < std::size(cases); ++n) {
      const auto& c = cases[n];
      SCOPED_TRACE(c.question.toStdString());
      WarningDlg dialog(*layout_, QPoint(0, 0), c.question, c.detail);
      EXPECT_EQ(dialog.message(), c.question);
      const QImage asked = shot(c.question, c.detail);
      const QString screens = qEnvironmentVariable("VELMORA_SCREENS_DIR");
      if (!screens.isEmpty()) {
        asked.save(screens + QStringLiteral("/warning_question_%1_%2.png")
                                 .arg(QString::fromLatin1(i18n::LanguageCode(language).data()))
                                 .arg(n));
      }
      const QRect text = message.united(dialog.HeirLineArea());
      const RedInk ink = RedIn(asked, text);
      EXPECT_GT(ink.count, 100);
      const QFontMetrics metrics(SkinFont(), &dialog);
      if (metrics.horizontalAdvance(c.question) > message.width()) {
        EXPECT_GT(ink.box.height(), 2 * metrics.height()) << "question not wrapped";
      }
      EXPECT_GT(Differing(asked, shot(ShortOfItsEnd(c.question), c.detail), text), 10) << "question cut";
      EXPECT_GT(Differing(asked, shot(c.question, ShortOfItsEnd(c.detail)), text), 10) << "detail cut";

      // Nothing red anywhere else but on the two buttons' texts.
      QRegion elsewhere(asked.rect());
      elsewhere -= text;
      elsewhere -= ToQRect(layout_->warningButtons[0]);
      elsewhere -= ToQRect(layout_->warningButtons[1]);
      int stray = 0;
      int strayInImage = 0;
      for (const QRect& r : elsewhere) {
        stray += RedIn(asked, r).count;
        strayInImage += RedIn(normal, r).count;
      }
      EXPECT_EQ(stray, strayInImage);
    }
  }
  i18n::InstallTranslations(i18n::UiLanguage::kChinese);
}

}  // namespace
}  // namespace velmora::skin
