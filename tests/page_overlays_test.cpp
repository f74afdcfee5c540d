// The pages' state markers drawn from the shipped skin, checked by pixels
// against the skin's images: every marker area is compared whole with the
// image it must come from.
#include "skin/page_overlays.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "skin/dpi_controls.h"
#include "skin/skin_images.h"
#include "tests/test_support.h"

namespace velmora::skin {
namespace {

// Loads the layout and the page images once for the whole suite, as the tests only read them. Each
// test sets up a MarkerState and a PageView, draws with them, and then asks Shows or Resting about
// single buttons of the result.
class OverlayTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    layout_ = new SkinLayout;
    // The layout has to be there before the loop, which reads it for each page's images. A failed
    // assertion returns from this function, so no images are loaded then.
    ASSERT_TRUE(LoadPageLayout(testing::SourcePath("skins"), *layout_, [](std::string_view) {}));
    for (int page = 0; page < kPageCount; ++page) images_[page] = LoadPageImages(*layout_, page);
  }
  static void TearDownTestSuite() { delete layout_; }

  static QImage Draw(const PageView& view, const MarkerState& state) {
    // Starts from the resting page, so a button without a marker keeps its resting pixels. RGB32
    // is used on both sides of every comparison, because QImage's equality also depends on the
    // format.
    QImage out = images_[view.page].normal.convertToFormat(QImage::Format_RGB32);
    QPainter painter(&out);
    DrawPageMarkers(painter, *layout_, view, images_[view.page], state);
    return out;
  }

  // Whether out shows source's pixels over all of button (source taken at
  // sourceOrigin, the button's own place by default). Fails the test when
  // source does not differ from the resting image there, as the check could
  // then not fail.
  static bool Shows(const QImage& out, const QImage& source, const SkinButton& button, int page,
                    std::optional<QPoint> sourceOrigin = std::nullopt) {
    EXPECT_FALSE(button.IsEmpty());
    const QRect area = ToQRect(button);
    // A page-sized source is read at the button's own place. The slider knob is a small picture of
    // its own, so callers pass (0, 0) for it.
    const QRect from(sourceOrigin.value_or(area.topLeft()), area.size());
    const QImage want = source.copy(from).convertToFormat(QImage::Format_RGB32);
    EXPECT_NE(want, images_[page].normal.copy(area).convertToFormat(QImage::Format_RGB32))
        << "the source looks like the resting image at " << button.x << "," << button.y;
    return out.copy(area) == want;
  }
  static bool Resting(const QImage& out, const SkinButton& button, int page) {
    return out.copy(ToQRect(button)) ==
           images_[page].normal.copy(ToQRect(button)).convertToFormat(QImage::Format_RGB32);
  }
  static const SkinButton& Main(int i) { return layout_->mainButtons[static_cast<std::size_t>(i)]; }
  static QImage Skin(std::string_view name) { return LoadSkinImage(layout_->File(name)); }

  static inline SkinLayout* layout_ = nullptr;
  static inline PageImages images_[kPageCount];
};

PageView View(int page) {
  PageView view;
  view.page = page;
  return view;
}

TEST_F(OverlayTest, MainPageLevelsKnobsAndWheel) {
  MarkerState s;
  s.config.config.dpiEnabled = {true, false, true, true};
  s.config.config.dpiLevel = 2;
  s.config.config.wheelStatus = 1;
  // Gives levels 0 to 3 the steps 4, 3, 2 and 1; the next call moves level 1 from step 3 to step
  // 2.
  for (int level = 0; level < 4; ++level) SetLevelStep(s.config, level, 4 - level);
  SetLevelStep(s.config, 1, 2);  // the press on button 52
  const QImage out = Draw(View(kPageMain), s);
  const QImage& down = images_[kPageMain].down;
  const QImage knob = Skin(files::kDpiSlider);
  ASSERT_FALSE(knob.isNull());

  // The current level's marker is button 65 plus the level, so level 2 lights 67.
  EXPECT_TRUE(Shows(out, down, Main(67), kPageMain));
  EXPECT_TRUE(Resting(out, Main(65), kPageMain));
  // Each level has a row of five stops, and the knob sits at 45 + 5 * level + step: 45 + 4 = 49,
  // 50 + 2 = 52, 55 + 2 = 57 and 60 + 1 = 61.
  for (int stop : {49, 52, 57, 61})
    EXPECT_TRUE(Shows(out, knob, Main(stop), kPageMain, QPoint(0, 0))) << stop;
  // 53 is where level 1's knob stood before it was moved to step 2, so this also proves that the
  // old place is cleared.
  for (int stop : {45, 50, 53, 55, 64}) EXPECT_TRUE(Resting(out, Main(stop), kPageMain)) << stop;
  // Boxes 27 to 30 belong to levels 0 to 3; 28 stays at rest because level 1 is disabled.
  for (int box : {27, 29, 30}) EXPECT_TRUE(Shows(out, down, Main(box), kPageMain)) << box;
  EXPECT_TRUE(Resting(out, Main(28), kPageMain));
  EXPECT_TRUE(Shows(out, down, Main(33), kPageMain));
  EXPECT_TRUE(Resting(out, Main(32), kPageMain));

  s.config.config.wheelStatus = 0;
  const QImage wheelOff = Draw(View(kPageMain), s);
  EXPECT_TRUE(Shows(wheelOff, down, Main(32), kPageMain));
  EXPECT_TRUE(Resting(wheelOff, Main(33), kPageMain));
}

TEST_F(OverlayTest, ClickMarkerBlinksWhileTheDriverWaits) {
  MarkerState s;
  PageView view = View(kPageMain);
  view.driverRunning = false;
  view.buttonToClick = 2;
  view.promptVisible = true;
  EXPECT_TRUE(Shows(Draw(view, s), images_[kPageMain].over, Main(70), kPageMain));
  // The hidden phase of the blink does not remove the marker: it changes from the hover image to
  // the pressed one. Only a running driver puts the button back to rest.
  view.promptVisible = false;
  EXPECT_TRUE(Shows(Draw(view, s), images_[kPageMain].down, Main(70), kPageMain));
  view.driverRunning = true;
  EXPECT_TRUE(Resting(Draw(view, s), Main(70), kPageMain));
}

TEST_F(OverlayTest, ValuesFromAnEditedFileStayInsideTheTables) {
  MarkerState s;
  s.config.config.dpiLevel = 9;
  s.config.config.dpiEnabled = {false, false, false, false};
  s.config.config.ledStatus = 200;
  s.config.config.pointerSpeed = 3;
  s.config.sliderStops = {-4, 56, 99, 1000};  // 56 lies in level 2's row, not level 1's
  s.preview = {77, false};
  PageView view = View(kPageMain);
  view.driverRunning = false;
  // The driver is not running, so only the range check can suppress the prompt here. 74 is also
  // the index of an existing main button, which would light up if the value were used as an index
  // directly.
  view.buttonToClick = 74;
  const QImage out = Draw(view, s);
  EXPECT_TRUE(Shows(out, images_[kPageMain].down, Main(68), kPageMain));  // level 3, as apply sends it
  // No knob is drawn for a stop outside its own level's row, not even for 56, which is a valid
  // stop for level 2 only.
  for (int i = 45; i <= 64; ++i) EXPECT_TRUE(Resting(out, Main(i), kPageMain)) << i;
  for (int i = 69; i <= 74; ++i) EXPECT_TRUE(Resting(out, Main(i), kPageMain)) << i;

  const QImage color = Draw(View(kPageColor), s);
  const QImage advanced = Draw(View(kPageAdvanced), s);
  // The whole page is compared, so a stray marker anywhere on it fails, not just one on a known
  // button.
  EXPECT_EQ(color, images_[kPageColor].normal.convertToFormat(QImage::Format_RGB32));
  EXPECT_EQ(advanced, images_[kPageAdvanced].normal.convertToFormat(QImage::Format_RGB32));
}

TEST_F(OverlayTest, AdvancedPageModes) {
  MarkerState s;
  s.config.config.pointerSpeed = 9;
  s.config.config.macroMode = 1;
  s.repeatMode = 1;
  PageView view = View(kPageAdvanced);
  view.recording = true;
  const auto& buttons = layout_->advancedButtons;
  const QImage& down = images_[kPageAdvanced].down;
  QImage out = Draw(view, s);
  for (int i : {4, 6, 7, 9})
    EXPECT_TRUE(Shows(out, down, buttons[static_cast<std::size_t>(i)], kPageAdvanced)) << i;
  for (int i : {8, 10}) EXPECT_TRUE(Resting(out, buttons[static_cast<std::size_t>(i)], kPageAdvanced)) << i;

  s.config.config.macroMode = 0;
  // 2 instead of 0, so a marker drawn for any nonzero repeat mode would be caught.
  s.repeatMode = 2;
  view.recording = false;
  out = Draw(view, s);
  // Button 9 is not asked about, as the pointer speed is still 9; these three must go out with the
  // macro mode, repeat mode and recording changes.
  for (int i : {4, 6, 7}) EXPECT_TRUE(Resting(out, buttons[static_cast<std::size_t>(i)], kPageAdvanced)) << i;
}

TEST_F(OverlayTest, ColorPageLightModeAndPreview) {
  const SkinButton& preview = layout_->colorButtons[11];
  const QImage gray = Skin(files::kColorPreviewGray);
  const QImage blue = Skin(files::kColorPreviewBlue);
  struct Case {
    LedLook look;
    const QImage* source;  // nullptr: the resting image
  };
  // Dark gives the gray image whatever the colour. Lit, colours 0 to 3 take the blue image, the
  // resting image, the hover image and the pressed image in turn.
  const Case cases[] = {
      {{0, true}, &gray},
      {{2, true}, &gray},
      {{0, false}, &blue},
      {{1, false}, nullptr},
      {{2, false}, &images_[kPageColor].over},
      {{3, false}, &images_[kPageColor].down},
  };
  for (const Case& c : cases) {
    MarkerState s;
    // The light mode stays at 2 in every case, so its marker on button 2 must not depend on the
    // preview.
    s.config.config.ledStatus = 2;
    s.preview = c.look;
    const QImage out = Draw(View(kPageColor), s);
    SCOPED_TRACE(::testing::Message() << "colour " << c.look.colour << (c.look.dark ? " dark" : " lit"));
    EXPECT_TRUE(Shows(out, images_[kPageColor].down, layout_->colorButtons[2], kPageColor));
    EXPECT_TRUE(Resting(out, layout_->colorButtons[0], kPageColor));
    // Shows fails by itself when the source equals the resting image, so the resting case needs
    // its own check.
    if (c.source)
      EXPECT_TRUE(Shows(out, *c.source, preview, kPageColor));
    else
      EXPECT_TRUE(Resting(out, preview, kPageColor));
  }
}

TEST_F(OverlayTest, WindowOverlayDrawsTheHoverThenTheMarkersOfItsSource) {
  int reads = 0;
  MarkerOverlay overlay([&] {
    ++reads;
    MarkerState s;
    SetLevelStep(s.config, 1, 2);
    return s;
  });
  PageView view = View(kPageMain);
  // The hover is on the very stop where the knob belongs (level 1, step 2), so the knob only shows
  // whole if the markers are painted after the hover.
  view.hoverMain = 52;
  QImage out = images_[kPageMain].normal.convertToFormat(QImage::Format_RGB32);
  {
    // The block ends the painter before the image is read.
    QPainter painter(&out);
    overlay.Draw(painter, *layout_, view, images_[kPageMain]);
  }
  // One read per drawing, so all markers of a page come from the same state.
  EXPECT_EQ(reads, 1);
  EXPECT_TRUE(Shows(out, Skin(files::kDpiSlider), Main(52), kPageMain, QPoint(0, 0)));
}

// A page brought up to date by painting only the area ChangedArea gives must
// equal the page painted whole: pointer and prompt changes stay within a few
// buttons and texts, anything else repaints the whole window.
TEST_F(OverlayTest, RepaintingTheChangedAreaGivesTheWholePagesPixels) {
  RegisterSkinFonts();
  MarkerState markers;
  markers.config.config.dpiEnabled = {true, false, true, true};
  markers.config.sliderStops = {46, 51, 57, 63};
  markers.config.config.pointerSpeed = 9;
  // The lambda refers to markers, which therefore has to outlive the overlay. The state never
  // changes here, so each difference between two paintings comes from the view.
  const MarkerOverlay overlay([&markers] { return markers; });
  // Waiting for a click on button 4 gives the blink case a prompt to change. Code 41 with one
  // macro in use selects macroNames[0], the long name.
  auto base = [](int page) {
    PageView view = View(page);
    view.currentSlot = 2;
    view.driverRunning = false;
    view.buttonToClick = 4;
    view.buttonCodes = {1, 41, 3, 5, 4, 6};
    view.macroNum = 1;
    // Wider than its function field: the red text reaches beyond the button.
    view.macroNames[0] = QStringLiteral("一个名字很长很长很长很长很长的宏");
    return view;
  };
  enum Repaint { kNothing, kSmall, kWhole };
  struct Case {
    const char* name;
    int page;
    std::function<void(PageView&)> before, after;
    Repaint repaint;  // kSmall: a few buttons and texts
  };
  const auto none = [](PageView&) {};
  const std::vector<Case> cases = {
      {"hover onto a function field", kPageMain, none, [](PageView& v) { v.hoverMain = 17; }, kSmall},
      {"hover to the long macro name", kPageMain, [](PageView& v) { v.hoverMain = 17; },
       [](PageView& v) { v.hoverMain = 18; }, kSmall},
      {"hover off a frame button", kPageMain, [](PageView& v) { v.hoverMain = 6; }, none, kSmall},
      {"press on a hovered slider stop", kPageMain, [](PageView& v) { v.hoverMain = 47; },
       [](PageView& v) {
         // The hover is set again because after is built from base, not from before; without it
         // the case would also test leaving the stop.
         v.hoverMain = 47;
         v.pointerPressed = true;
       },
       kSmall},
      {"hover onto the current slot", kPageMain, none, [](PageView& v) { v.hoverMain = 5; }, kSmall},
      {"prompt blinks", kPageMain, none, [](PageView& v) { v.promptVisible = false; }, kSmall},
      {"other tables' hovers on the main page", kPageMain, none,
       [](PageView& v) {
         // These hovers belong to other pages' button tables, so the main page must not repaint
         // for them.
         v.hoverColor = 2;
         v.hoverAdvanced = 3;
       },
       kNothing},
      {"advanced page hover", kPageAdvanced, [](PageView& v) { v.hoverAdvanced = 3; },
       [](PageView& v) { v.hoverAdvanced = 4; }, kSmall},
      {"color page hover and tab", kPageColor, [](PageView& v) { v.hoverMain = kTabAdvanced; },
       [](PageView& v) { v.hoverColor = 1; }, kSmall},
      {"slot change", kPageMain, none, [](PageView& v) { v.currentSlot = 3; }, kWhole},
      {"driver starts", kPageMain, none, [](PageView& v) { v.driverRunning = true; }, kWhole},
      {"recording starts", kPageAdvanced, none, [](PageView& v) { v.recording = true; }, kWhole},
  };
  for (const Case& c : cases) {
    PageView before = base(c.page), after = base(c.page);
    c.before(before);
    c.after(after);
    const PageImages& images = images_[c.page];
    QImage page = PaintPage(*layout_, before, images, overlay);
    // The area has to cover both what the old view drew and what the new one draws; a missed part
    // leaves old pixels that the comparison with the whole page finds.
    const QRegion area = ChangedArea(*layout_, before, after, overlay);
    {
      QPainter painter(&page);
      PaintPage(painter, area, *layout_, after, images, overlay);
    }
    const QImage whole = PaintPage(*layout_, after, images, overlay);
    EXPECT_EQ(page, whole) << c.name;
    int64_t pixels = 0;
    // The rectangles of a QRegion do not overlap, so their sizes add up to the exact pixel count.
    // Clipping drops any part outside the page.
    for (const QRect& r : area& whole.rect()) pixels += int64_t{r.width()} * r.height();
    const int64_t window = int64_t{whole.width()} * whole.height();
    // Small means under a tenth of the window: with 600000 pixels, 59999 is small and 60000 is
    // whole.
    const Repaint repaint = pixels == 0 ? kNothing : pixels * 10 < window ? kSmall : kWhole;
    // Equal pixels alone would also pass if everything were repainted each time, so the size of
    // the area is checked too.
    EXPECT_EQ(repaint, c.repaint) << c.name << ": " << pixels << " of " << window << " pixels";
  }
  // Two equal views must give an empty area.
  EXPECT_TRUE(ChangedArea(*layout_, base(kPageMain), base(kPageMain), overlay).isEmpty());
}

}  // namespace
}  // namespace velmora::skin
