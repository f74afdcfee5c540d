// Pages composed from the shipped skin, checked by pixels against the skin's
// images: resting, hover and pressed looks, the slot and tab, the status line
// and the page texts.
#include <gtest/gtest.h>

#include <QFontInfo>
#include <QImage>

#include "i18n/ui_language.h"
#include "skin/page_painter.h"
#include "skin/skin_images.h"
#include "tests/macro_names.h"
#include "tests/test_support.h"

namespace velmora::skin {
namespace {

// Composes pages through PaintPage and compares them pixel by pixel with the skin's own images, or
// with a second painting that differs in one setting. The suite loads fonts, layout and images
// once, and the tests share them through layout_ and images_. A test usually takes a view from
// View, changes the fields it is about, paints it and passes the result to CornerMatches,
// DifferingPixels or PixelsLike. Those helpers read each image at window coordinates, so what they
// compare must be whole pages. A test that needs another layout works on a copy, since the shared
// one serves the tests after it.
class PainterTest : public ::testing::Test {
 protected:
  // The images and the window shape are loaded from the layout, so the layout must be read first.
  static void SetUpTestSuite() {
    RegisterSkinFonts();
    layout_ = new SkinLayout;
    ASSERT_TRUE(LoadPageLayout(testing::SourcePath("skins"), *layout_, [](std::string_view) {}));
    ASSERT_TRUE(LoadWindowShape(*layout_).has_value());
    for (int page = 0; page < kPageCount; ++page) images_[page] = LoadPageImages(*layout_, page);
  }
  static void TearDownTestSuite() { delete layout_; }

  // A page with slot 1 current and one function code for each of the six mouse buttons. The codes
  // are listed by button, so the fourth button has code 5 and the fifth code 4.
  static PageView View(int page = kPageMain) {
    PageView view;
    view.page = page;
    view.currentSlot = 1;
    view.buttonCodes = {1, 2, 3, 5, 4, 6};
    return view;
  }
  static QImage Paint(const PageView& view) {
    return PaintPage(*layout_, view, images_[view.page], PageOverlay{});
  }
  static const SkinButton& Main(int i) { return layout_->mainButtons[static_cast<std::size_t>(i)]; }

  // A patch near the button's top-left corner, clear of its centred text, as
  // the composed page and a skin image show it.
  static bool CornerMatches(const QImage& painted, const QImage& look, const SkinButton& b) {
    // Offsets 2 to 5 both ways give a patch of 16 pixels. Starting 2 pixels in leaves out the
    // button's outermost edge, and one differing pixel is enough to fail.
    for (int y = b.y + 2; y < b.y + 6; ++y) {
      for (int x = b.x + 2; x < b.x + 6; ++x) {
        if (painted.pixel(x, y) != look.pixel(x, y)) return false;
      }
    }
    return true;
  }
  // Counts inside the half-open box from x to x + width and y to y + height, so two boxes that
  // touch share no pixel. The box must lie within both images.
  static int DifferingPixels(const QImage& a, const QImage& b, const SkinButton& area) {
    int count = 0;
    for (int y = area.y; y < area.y + area.height; ++y) {
      for (int x = area.x; x < area.x + area.width; ++x) count += a.pixel(x, y) != b.pixel(x, y);
    }
    return count;
  }
  static int PixelsLike(const QImage& image, const SkinButton& area, bool (*like)(QRgb)) {
    int count = 0;
    for (int y = area.y; y < area.y + area.height; ++y) {
      for (int x = area.x; x < area.x + area.width; ++x) count += like(image.pixel(x, y));
    }
    return count;
  }
  // Antialiased thin strokes over a dark button rarely reach the pure colour.
  static bool Yellow(QRgb p) { return qRed(p) > 140 && qGreen(p) > 140 && qBlue(p) < 90; }
  // Needs green below 80 where Yellow needs it above 140, so no pixel counts as both.
  static bool Red(QRgb p) { return qRed(p) > 140 && qGreen(p) < 80 && qBlue(p) < 80; }

  // Shared by the tests of the suite: set before the first one and read through Paint and Main.
  static SkinLayout* layout_;
  static PageImages images_[kPageCount];
};

SkinLayout* PainterTest::layout_ = nullptr;
PageImages PainterTest::images_[kPageCount];

TEST_F(PainterTest, SongFaceResolvesToAnInstalledCjkFont) {
  const QFontInfo info(SkinFont());
  EXPECT_TRUE(info.family().contains(QStringLiteral("UMing")) ||
              info.family().contains(QStringLiteral("WenQuanYi")))
      << info.family().toStdString();
  EXPECT_EQ(SkinFont().pointSize(), 10);
}

TEST_F(PainterTest, RestingFrameShowsTheSlotAndTheTabPressed) {
  const QImage page = Paint(View());
  ASSERT_EQ(page.size(), QSize(layout_->windowWidth, layout_->windowHeight));
  for (int i = 0; i <= kFrameButtonLast; ++i) {
    // An empty table entry has no box on the page, so there is no patch to compare.
    if (Main(i).IsEmpty()) continue;
    // Button 4 is the current slot's, because View sets currentSlot to 1. With the main page's tab
    // it makes the two buttons that look pressed while nothing is hovered.
    const bool pressed = i == 4 || i == kTabMain;
    EXPECT_TRUE(CornerMatches(page, pressed ? images_[0].down : images_[0].normal, Main(i))) << i;
  }
}

TEST_F(PainterTest, EachPageShowsItsOwnTabPressedInItsOwnImages) {
  for (const int page : {kPageAdvanced, kPageColor}) {
    const QImage painted = Paint(View(page));
    const int tab = PageTab(page);
    EXPECT_TRUE(CornerMatches(painted, images_[page].down, Main(tab))) << page;
    // The main tab rests here, and its look must come from this page's own images, not from the
    // main page's.
    EXPECT_TRUE(CornerMatches(painted, images_[page].normal, Main(kTabMain))) << page;
  }
}

TEST_F(PainterTest, HoverAndPressedLooks) {
  PageView view = View();
  view.hoverMain = 6;
  EXPECT_TRUE(CornerMatches(Paint(view), images_[0].over, Main(6)));
  // The pointer stays on button 6, so the press alone turns the hover look into the pressed one.
  view.pointerPressed = true;
  EXPECT_TRUE(CornerMatches(Paint(view), images_[0].down, Main(6)));

  // The current slot wins over the hover; a hovered tab of the page shows
  // the hover look until the pointer leaves it.
  view.pointerPressed = false;
  view.hoverMain = 4;
  EXPECT_TRUE(CornerMatches(Paint(view), images_[0].down, Main(4)));
  // The tab of the page shown is pressed at rest, so here the hover look replaces the pressed one.
  // The current slot above behaves the other way round.
  view.hoverMain = kTabMain;
  EXPECT_TRUE(CornerMatches(Paint(view), images_[0].over, Main(kTabMain)));
}

TEST_F(PainterTest, OverlayCopiesTheHoveredButtonOfThePagesOwnTable) {
  PageView view = View(kPageColor);
  view.hoverColor = 2;
  EXPECT_TRUE(CornerMatches(Paint(view), images_[kPageColor].over, layout_->colorButtons[2]));
  // A fresh view drops the colour page's hover, so the next check depends on hoverAdvanced alone.
  view = View(kPageAdvanced);
  view.hoverAdvanced = 3;
  view.pointerPressed = true;
  EXPECT_TRUE(CornerMatches(Paint(view), images_[kPageAdvanced].down, layout_->advancedButtons[3]));
}

TEST_F(PainterTest, FrameButtonsAreDrawnOverTheOverlay) {
  // Fills two buttons with green in the overlay step. Button 4 belongs to the frame and is painted
  // again afterwards, which hides the green; button 32 is not repainted, so its green stays.
  class Marker : public PageOverlay {
   protected:
    void DrawStateMarkers(QPainter& painter, const SkinLayout& layout, const PageView&,
                          const PageImages&) const override {
      painter.fillRect(ToQRect(layout.mainButtons[4]), Qt::green);  // under a frame button
      painter.fillRect(ToQRect(layout.mainButtons[32]), Qt::green);
    }
  };
  const QImage page = PaintPage(*layout_, View(), images_[0], Marker{});
  EXPECT_TRUE(CornerMatches(page, images_[0].down, Main(4)));
  EXPECT_EQ(page.pixel(Main(32).x + 2, Main(32).y + 2), qRgb(0, 255, 0));
}

TEST_F(PainterTest, StatusLineShowsTheStateInYellow) {
  PageView running = View();
  PageView waiting = View();
  waiting.driverRunning = false;
  waiting.buttonToClick = 2;
  EXPECT_EQ(StatusText(running), QStringLiteral("驱动运行中..."));
  EXPECT_EQ(StatusText(waiting), QStringLiteral("配置完成，请点击鼠标第[2]键运行驱动"));
  // Same state as waiting, in the other phase of the prompt: a space takes the digit's place, so
  // [2] becomes [ ].
  PageView off = waiting;
  off.promptVisible = false;
  EXPECT_EQ(StatusText(off), QStringLiteral("配置完成，请点击鼠标第[ ]键运行驱动"));

  const QImage a = Paint(running);
  const QImage b = Paint(waiting);
  const QImage c = Paint(off);
  EXPECT_GT(DifferingPixels(a, images_[0].normal, Main(1)), 50);
  EXPECT_GT(DifferingPixels(a, b, Main(1)), 50);
  // The two texts differ in the digit alone, hence a far lower threshold than for two different
  // sentences.
  EXPECT_GT(DifferingPixels(b, c, Main(1)), 5);
  EXPECT_GT(PixelsLike(b, Main(1), Yellow), 20);
  EXPECT_EQ(PixelsLike(b, Main(1), Red), 0);
}

TEST_F(PainterTest, FunctionFieldsShowNamesAndMacroNamesAndTurnRedUnderThePointer) {
  PageView view = View();
  view.macroNum = 5;
  // Names are stored from index 0, so with five macros in use the last name is at index 4, the one
  // code 45 reads.
  view.macroNames[4] = QStringLiteral("连招五");
  EXPECT_EQ(FunctionText(*layout_, view, 45), QStringLiteral("连招五"));
  EXPECT_EQ(FunctionText(*layout_, view, 2), QString::fromStdString(layout_->functionNames[2]));
  EXPECT_TRUE(FunctionText(*layout_, view, 47).isEmpty());  // macro 6 is not in use
  EXPECT_TRUE(FunctionText(*layout_, view, 99).isEmpty());

  // Box 18 shows the function of buttonCodes[1], as the last check of this test relies on.
  const SkinButton& field = Main(18);
  EXPECT_EQ(PixelsLike(Paint(view), field, Red), 0);
  view.hoverMain = 18;
  EXPECT_GT(PixelsLike(Paint(view), field, Red), 20);
  // A name drawn left-aligned 5 pixels in: the first columns stay untouched.
  view.hoverMain = kNoButton;
  // View puts code 2 here. With 45 the field shows the macro's name, while the page it is compared
  // with keeps the name of function 2.
  view.buttonCodes[1] = 45;
  const QImage macro = Paint(view);
  EXPECT_GT(DifferingPixels(macro, Paint(View()), field), 20);
}

// A macro's name stays inside its function field, in the Chinese texts too:
// cut with "…" where it does not fit, whole where it does.
TEST_F(PainterTest, AMacroNameNeverPassesItsFunctionFieldsRightEdge) {
  const SkinButton& field = Main(kFirstFunctionField);
  // The text starts kFunctionTextIndent pixels inside the field, so that much of the width is lost
  // to the name.
  const int room = field.width - kFunctionTextIndent;
  static const QImage kDevice(1, 1, QImage::Format_RGB32);
  // The font is sized in points, so its width in pixels depends on the device's resolution.
  // Measuring for an image gives widths that fit a page painted into an image.
  const QFontMetrics metrics(SkinFont(), &kDevice);
  PageView view = View();
  view.macroNum = 1;
  view.buttonCodes[0] = kFirstMacroCode;
  // Painted before a name is set, as the baseline: a name must change the field and nothing to the
  // right of it.
  const QImage unnamed = Paint(view);
  // Right of the field, on its line, to the window's edge.
  const SkinButton beyond{field.x + field.width, field.y, layout_->windowWidth - field.x - field.width,
                          field.height, ""};
  for (const auto& [kind, name] : testing::MacroNamesFor(metrics, room)) {
    view.macroNames[0] = name;
    const QImage painted = Paint(view);
    EXPECT_GT(DifferingPixels(painted, unnamed, field), 20) << kind;
    EXPECT_EQ(DifferingPixels(painted, unnamed, beyond), 0) << kind;
    const QString drawn = ElideName(metrics, name, room);
    EXPECT_LE(metrics.horizontalAdvance(drawn), room) << kind;
    // A name exactly as wide as the room still fits and must stay whole.
    if (metrics.horizontalAdvance(name) <= room) {
      EXPECT_EQ(drawn, name) << kind;
    } else {
      EXPECT_TRUE(drawn.endsWith(QChar(0x2026))) << kind;
    }
  }
  // Makes sure the list holds a name that is too wide; otherwise the loop could pass without ever
  // reaching the cut.
  EXPECT_GT(metrics.horizontalAdvance(testing::MacroNamesFor(metrics, room)[3].name), room);
}

TEST_F(PainterTest, ColorPageShowsTheResolutionInEffect) {
  PageView view = View(kPageColor);
  view.dpiLevel = 1;
  // dpiLevel indexes this list from 0, so level 1 reads the second entry, here the 7.
  view.dpiStepsInEffect = {0, 7, 0, 0};  // code 7 is not a step: 1200
  const QImage unknown = Paint(view);
  view.dpiStepsInEffect = {0, 1, 0, 0};  // 1200
  const QImage step1 = Paint(view);
  view.dpiStepsInEffect = {1, 0, 1, 1};  // 3200 at level 1
  const QImage step0 = Paint(view);
  const SkinButton& value = layout_->colorButtons[kColorDpiValue];
  // No differing pixel means the unknown code 7 is drawn just as code 1 is, as 1200.
  EXPECT_EQ(DifferingPixels(unknown, step1, value), 0);
  EXPECT_GT(DifferingPixels(step0, step1, value), 20);
}

TEST_F(PainterTest, AdvancedPageLabelsFollowRecordingAndTheLineCounts) {
  PageView view = View(kPageAdvanced);
  const QImage idle = Paint(view);
  view.recording = true;
  const QImage recording = Paint(view);
  EXPECT_GT(DifferingPixels(idle, recording, layout_->advancedButtons[kAdvancedRecord]), 20);
  view.pressLines = 12;
  // Compared with the recording page, not the idle one, so the line count is the one thing that
  // changed. A few digits move few pixels, hence the low threshold.
  EXPECT_GT(DifferingPixels(recording, Paint(view), layout_->advancedButtons[kAdvancedPressCount]), 5);
}

// The captions are drawn over the resting image, inside their boxes, on
// their own pages; a skin without captions paints exactly its images there.
TEST_F(PainterTest, CaptionsShowInsideTheirBoxesOnTheirPagesOnly) {
  // A copy, because emptying the caption tables of the shared layout would take the captions from
  // the other tests.
  SkinLayout bare = *layout_;
  bare.mainCaptions = {};
  bare.colorCaptions = {};
  bare.advancedCaptions = {};
  const auto box = [](const SkinCaption& c) { return SkinButton{c.x, c.y, c.width, c.height, ""}; };
  const auto frames =
      std::ranges::count_if(layout_->mainCaptions, [](const SkinCaption& c) { return c.frame; });
  // Without a frame caption the loop below would never check captions that appear on several
  // pages.
  ASSERT_GE(frames, 1);
  for (int page = 0; page < kPageCount; ++page) {
    SCOPED_TRACE(page);
    const PageView view = View(page);
    const QImage with = Paint(view);
    const QImage without = PaintPage(bare, view, images_[page], PageOverlay{});
    const CaptionTable& own = page == kPageColor      ? layout_->colorCaptions
                              : page == kPageAdvanced ? layout_->advancedCaptions
                                                      : layout_->mainCaptions;
    std::vector<const SkinCaption*> drawn;
    // Captions marked as frame stand in the main table but show on the other pages too. The main
    // page is left out here because its own table, added next, already holds them.
    for (const SkinCaption& c : layout_->mainCaptions) {
      if (c.frame && page != kPageMain) drawn.push_back(&c);
    }
    for (const SkinCaption& c : own) {
      if (!c.IsEmpty()) drawn.push_back(&c);
    }
    QRegion shown;
    for (const SkinCaption* c : drawn) {
      const SkinButton area = box(*c);
      shown += ToQRect(area);
      // Checks the baseline first: with no captions the box shows the bare resting image, so a
      // difference found next comes from the caption.
      EXPECT_EQ(DifferingPixels(without, images_[page].normal, area), 0) << c->text;
      EXPECT_GT(DifferingPixels(with, without, area), 20) << c->text;
    }
    // Nothing else changes: the other pages' captions are not drawn here.
    const SkinButton window{0, 0, layout_->windowWidth, layout_->windowHeight, ""};
    int elsewhere = 0;
    for (int y = 0; y < window.height; ++y) {
      for (int x = 0; x < window.width; ++x)
        elsewhere += !shown.contains(QPoint(x, y)) && with.pixel(x, y) != without.pixel(x, y);
    }
    EXPECT_EQ(elsewhere, 0);
  }

  // A repaint of part of a caption gives the whole page's pixels there.
  const SkinCaption& note = layout_->advancedCaptions[2];
  // A wrapped caption is the harder case, since a partial repaint must break the lines where the
  // full one does.
  ASSERT_TRUE(note.wrap);
  // Starts 7 and 5 pixels inside the box and takes half its size, so the edges of the part can cut
  // through lines and letters.
  const QRect part(note.x + 7, note.y + 5, note.width / 2, note.height / 2);
  const PageView view = View(kPageAdvanced);
  const QImage whole = Paint(view);
  QImage partial(whole.size(), QImage::Format_RGB32);
  // A colour that stands out, so a pixel the partial repaint leaves out shows up in the
  // comparison.
  partial.fill(Qt::magenta);
  QPainter painter(&partial);
  PaintPage(painter, QRegion(part), *layout_, view, images_[kPageAdvanced], PageOverlay{});
  // The painter must be finished before the image it draws on is copied.
  painter.end();
  EXPECT_EQ(partial.copy(part), whole.copy(part));
}

// The Chinese texts are drawn in the skin's face, large enough for their
// strokes; the others in small capitals. A Chinese text shown for want of
// an English one keeps the Chinese face.
TEST_F(PainterTest, CaptionFaceFollowsTheLanguageAndTheText) {
  SkinCaption latin;
  latin.text = "PROFILES";
  latin.letterSpacing = 3;
  latin.bold = true;
  // A copy, so the two captions differ in their text and nothing else.
  SkinCaption chinese = latin;
  chinese.text = "配置文件";
  const QString songFamily = QFontInfo(SkinFont()).family();
  EXPECT_EQ(CaptionFont(chinese).pixelSize(), kCaptionCjkPixels);
  EXPECT_EQ(QFontInfo(CaptionFont(chinese)).family(), songFamily);
  EXPECT_EQ(CaptionFont(latin).pixelSize(), kCaptionCjkPixels);  // the program speaks Chinese
  // The language is global to the program. Both fonts are taken while English is in effect, and
  // Chinese is put back before they are checked, because other tests expect Chinese texts.
  i18n::InstallTranslations(i18n::UiLanguage::kEnglish);
  const QFont english = CaptionFont(latin);
  const QFont fallback = CaptionFont(chinese);
  i18n::InstallTranslations(i18n::UiLanguage::kChinese);
  EXPECT_EQ(english.pixelSize(), kCaptionLatinPixels);
  EXPECT_TRUE(english.bold());
  EXPECT_EQ(english.letterSpacing(), 3);
  EXPECT_NE(QFontInfo(english).family(), songFamily);
  EXPECT_EQ(fallback.pixelSize(), kCaptionCjkPixels);
  EXPECT_EQ(QFontInfo(fallback).family(), songFamily);
}

TEST_F(PainterTest, MissingImagesDrawNothingOfTheirLayer) {
  // Holds the resting image alone. The hovered button 6 and the current slot's button 4 would need
  // the hover and pressed images, so both must keep their resting look.
  PageImages missing;
  missing.normal = images_[0].normal;
  PageView view = View();
  view.hoverMain = 6;
  const QImage page = PaintPage(*layout_, view, missing, PageOverlay{});
  EXPECT_TRUE(CornerMatches(page, images_[0].normal, Main(6)));
  EXPECT_TRUE(CornerMatches(page, images_[0].normal, Main(4)));
}

}  // namespace
}  // namespace velmora::skin
