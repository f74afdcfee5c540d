// The default skin in skins/: its files, its layout against what the window
// gives each index, its images, and that the generator reproduces it.
#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QImageReader>
#include <QRegularExpression>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "config/ini_file.h"
#include "i18n/ui_language.h"
#include "skin/page_painter.h"
#include "skin/skin_images.h"
#include "tests/test_support.h"
#include "tools/skin_generator/skin_design.h"

namespace velmora::skin {
namespace {

using testing::ReadFile;
using testing::SourcePath;
using testing::TempDir;

// Holds the skin folder to what the window needs from it. Some tests read the files directly; the
// fixture loads the layout and the window shape once, and its tests measure that shared layout
// against the shape, the decoded images and the font metrics. Buttons are addressed by fixed
// index, so the index lists decide which entries are checked. The caption tests flatten the
// layout's captions into one list, use both languages and put the installed language back to
// Chinese. The last tests regenerate the skin for comparison and save pictures.
std::filesystem::path Skins() {
  return SourcePath("skins");
}

const std::vector<std::string_view> kAllFiles = {
    files::kMainIni,        files::kColorIni,     files::kAdvanceIni,       files::kWarningIni,
    files::kMainMask,       files::kMainNormal,   files::kMainOver,         files::kMainDown,
    files::kAdvancedNormal, files::kAdvancedOver, files::kAdvancedDown,     files::kColorNormal,
    files::kColorOver,      files::kColorDown,    files::kColorPreviewGray, files::kColorPreviewBlue,
    files::kDpiSlider,      files::kMenuMask,     files::kMenuNormal,       files::kMenuOver,
    files::kMenuDown,       files::kSubMenuMask,  files::kSubMenuNormal,    files::kSubMenuOver,
    files::kSubMenuDown,    files::kWarningMask,  files::kWarningNormal,    files::kWarningOver,
    files::kDefaultMacros};

// Indexes the window gives a meaning, by table.
std::vector<int> MeaningfulMain() {
  // Gives 63 indexes: 0 to 22, six single ones between 27 and 33, and 41 to 74. The gaps are not
  // required to lie inside the window, but they still count as possible obstacles in
  // ExpectNotShadowed.
  std::vector<int> indexes;
  for (int i = 0; i <= 22; ++i) indexes.push_back(i);
  for (int i : {27, 28, 29, 30, 32, 33}) indexes.push_back(i);
  for (int i = 41; i <= 74; ++i) indexes.push_back(i);
  return indexes;
}
const std::vector<int> kMeaningfulColor = {0, 1, 2, 3, 9, 11};
const std::vector<int> kMeaningfulAdvanced = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 14, 15};

// The layout and the shape are loaded once for the suite and shared through static pointers. Tests
// must leave them unchanged; one that needs other texts works on its own copy of the layout.
class ShippedSkin : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    layout_ = new SkinLayout;
    std::vector<std::string> messages;
    // Collects what the loaders report. A load that succeeds but leaves a message still fails the
    // setup below.
    const MessageSink sink = [&](std::string_view text) { messages.emplace_back(text); };
    ASSERT_TRUE(LoadPageLayout(Skins(), *layout_, sink));
    ASSERT_TRUE(LoadWarningLayout(*layout_, sink));
    ASSERT_TRUE(messages.empty()) << messages.front();
    const auto shape = LoadWindowShape(*layout_);
    ASSERT_TRUE(shape);
    shape_ = new WindowShape(*shape);
  }
  static void TearDownTestSuite() {
    delete layout_;
    delete shape_;
  }

  // An empty rectangle is refused first: subtracting anything from it leaves an empty region, so
  // it would otherwise pass as inside.
  static bool InsideShape(const QRect& rect) {
    return !rect.isEmpty() && QRegion(rect).subtracted(shape_->windowRegion).isEmpty();
  }

  static SkinLayout* layout_;
  static WindowShape* shape_;
};
SkinLayout* ShippedSkin::layout_ = nullptr;
WindowShape* ShippedSkin::shape_ = nullptr;

TEST(ShippedSkinFiles, EveryFileIsThereUnderItsExactName) {
  for (std::string_view name : kAllFiles) {
    EXPECT_TRUE(std::filesystem::is_regular_file(Skins() / name)) << name;
  }
}

TEST(ShippedSkinFiles, IniFilesAreUtf16WithBomAndCrlfLines) {
  for (std::string_view name : {files::kMainIni, files::kColorIni, files::kAdvanceIni, files::kWarningIni}) {
    SCOPED_TRACE(name);
    const std::string bytes = ReadFile(Skins() / name);
    ASSERT_GE(bytes.size(), 4u);
    EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");
    EXPECT_EQ(ini::Document::Parse(bytes).encoding(), ini::Encoding::Utf16Le);
    // Starts after the two BOM bytes and moves by whole UTF-16 units. Both bytes are tested, so a
    // character such as U+010A, stored as 0A 01, is not taken for a line feed.
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
      if (bytes[i] == '\n' && bytes[i + 1] == 0) {
        // Ensures that the two bytes before the line feed are a text unit and not the BOM.
        ASSERT_GE(i, 4u);
        // The explicit length 2 keeps the zero byte, which would otherwise end the string after
        // the CR.
        EXPECT_EQ(bytes.substr(i - 2, 2), std::string("\r\0", 2)) << "LF without CR at byte " << i;
      }
    }
  }
}

TEST(ShippedSkinFiles, ImagesDecodeByContentAtThePageSize) {
  for (std::string_view name : kAllFiles) {
    if (name.ends_with(".ini") || name.ends_with(".dat")) continue;
    SCOPED_TRACE(name);
    QImageReader reader(QString::fromStdString((Skins() / name).string()));
    // Makes the reader look at the bytes and ignore the suffix, so a file whose content does not
    // match its name is found.
    reader.setDecideFormatFromContent(true);
    EXPECT_EQ(reader.format(), name.ends_with(".bmp") ? QByteArray("bmp") : QByteArray("jpeg"));
  }
  // The mask sets the page size; every page image listed below must match it, since one set of
  // button coordinates is used on all of them.
  const QSize page = LoadSkinImage(Skins() / files::kMainMask).size();
  EXPECT_EQ(page, QSize(design::kWindowWidth, design::kWindowHeight));
  for (std::string_view name :
       {files::kMainNormal, files::kMainOver, files::kMainDown, files::kAdvancedNormal, files::kAdvancedOver,
        files::kAdvancedDown, files::kColorNormal, files::kColorOver, files::kColorDown,
        files::kColorPreviewGray, files::kColorPreviewBlue}) {
    EXPECT_EQ(LoadSkinImage(Skins() / name).size(), page) << name;
  }
}

TEST_F(ShippedSkin, EveryMeaningfulButtonIsInsideTheWindow) {
  for (int i : MeaningfulMain()) {
    EXPECT_TRUE(InsideShape(ToQRect(layout_->mainButtons[static_cast<std::size_t>(i)]))) << "main " << i;
  }
  for (int i : kMeaningfulColor) {
    EXPECT_TRUE(InsideShape(ToQRect(layout_->colorButtons[static_cast<std::size_t>(i)]))) << "color " << i;
  }
  for (int i : kMeaningfulAdvanced) {
    EXPECT_TRUE(InsideShape(ToQRect(layout_->advancedButtons[static_cast<std::size_t>(i)])))
        << "advanced " << i;
  }
  // These four controls are stored as corner rectangles outside the button tables, so they need
  // their own pass.
  for (const CornerRect& r :
       {layout_->repeatCountRect, layout_->macroNameRect, layout_->macroListRect, layout_->eventListRect}) {
    EXPECT_TRUE(InsideShape(ToQRect(r))) << r.left << "," << r.top;
  }
}

// A button loses the points it shares with a lower index of the same search.
template <std::size_t N>
void ExpectNotShadowed(const std::array<SkinButton, N>& table, const std::vector<int>& indexes, int last,
                       const char* name) {
  for (int i : indexes) {
    // Indexes above last are left out of the search, so an overlap costs them nothing.
    if (i > last) continue;
    const QRect rect = ToQRect(table[static_cast<std::size_t>(i)]);
    // Runs over all lower indexes, not only the meaningful ones: for button 27 this includes 23 to
    // 26, whose rectangles must not cover it either.
    for (int j = 0; j < i; ++j) {
      EXPECT_FALSE(rect.intersects(ToQRect(table[static_cast<std::size_t>(j)])))
          << name << " " << i << " is shadowed by " << j;
    }
  }
}

TEST_F(ShippedSkin, NoMeaningfulButtonLosesHitTestingToALowerIndex) {
  // The limits leave out entries that are checked for position but not for hit testing: 65 to 74
  // on the main page, 9 and 11 on the color page, 14 and 15 on the advanced page.
  ExpectNotShadowed(layout_->mainButtons, MeaningfulMain(), 64, "main");
  ExpectNotShadowed(layout_->colorButtons, kMeaningfulColor, 4, "color");
  ExpectNotShadowed(layout_->advancedButtons, kMeaningfulAdvanced, 11, "advanced");
  // The frame is hit-tested on the other pages too, before their own buttons.
  for (int f = 0; f <= 16; ++f) {
    // Frame buttons are main buttons 0 to 16. They win over a page's own button at any shared
    // point, so none may touch.
    const QRect frame = ToQRect(layout_->mainButtons[static_cast<std::size_t>(f)]);
    for (int i = 0; i <= 4; ++i)
      EXPECT_FALSE(frame.intersects(ToQRect(layout_->colorButtons[i]))) << f << "/" << i;
    for (int i = 0; i <= 11; ++i) {
      EXPECT_FALSE(frame.intersects(ToQRect(layout_->advancedButtons[i]))) << f << "/" << i;
    }
  }
}

TEST_F(ShippedSkin, AdvancedButtonsStayClearOfTheMacroControls) {
  for (const CornerRect& r :
       {layout_->repeatCountRect, layout_->macroNameRect, layout_->macroListRect, layout_->eventListRect}) {
    const QRect control = ToQRect(r);
    // Takes every advanced button, not just the meaningful ones, so giving an unused index a place
    // over a control fails here.
    for (int i = 0; i < kAdvancedButtonCount; ++i) {
      EXPECT_FALSE(control.intersects(ToQRect(layout_->advancedButtons[static_cast<std::size_t>(i)]))) << i;
    }
  }
  // The repaint region keeps the repeat-count box (it is not cut out) and
  // leaves the other three controls alone.
  EXPECT_TRUE(shape_->repaintRegion.contains(ToQRect(layout_->repeatCountRect).center()));
  for (const CornerRect& r : {layout_->macroNameRect, layout_->macroListRect, layout_->eventListRect}) {
    EXPECT_FALSE(shape_->repaintRegion.intersects(ToQRect(r)));
  }
}

TEST_F(ShippedSkin, SliderStopsAreDistinctAndTheKnobFitsThem) {
  const QImage knob = LoadSkinImage(Skins() / files::kDpiSlider);
  ASSERT_FALSE(knob.isNull());
  // Indexes 45 to 64 are 4 levels of 5 stops, with stop = 45 + 5 * level + step.
  for (int a = 45; a <= 64; ++a) {
    const SkinButton& stop = layout_->mainButtons[static_cast<std::size_t>(a)];
    // A stop larger than the knob image would ask for pixels the image does not have.
    EXPECT_LE(stop.width, knob.width()) << a;
    EXPECT_LE(stop.height, knob.height()) << a;
    // Comparing only with lower indexes tests each pair once, across levels as well as within one.
    for (int b = 45; b < a; ++b) {
      EXPECT_FALSE(ToQRect(stop).intersects(ToQRect(layout_->mainButtons[static_cast<std::size_t>(b)])))
          << a << " overlaps " << b;
    }
  }
  // Each level's stops share its row, apart from the other levels'.
  for (int level = 0; level < 4; ++level) {
    // Step 0 is the reference for its row: for level 2, stops 56 to 59 must have the y of stop 55.
    for (int step = 1; step < 5; ++step) {
      EXPECT_EQ(layout_->mainButtons[static_cast<std::size_t>(45 + 5 * level + step)].y,
                layout_->mainButtons[static_cast<std::size_t>(45 + 5 * level)].y);
    }
  }
}

TEST_F(ShippedSkin, MarkersShowOnTheButtonsTheyStandFor) {
  // The current-level marker is the level's select button drawn pressed.
  for (int level = 0; level < 4; ++level) {
    // Pairs 65 with 41, 66 with 42, 67 with 43 and 68 with 44. Moving a select button in the
    // layout means moving its marker as well.
    EXPECT_EQ(ToQRect(layout_->mainButtons[static_cast<std::size_t>(65 + level)]),
              ToQRect(layout_->mainButtons[static_cast<std::size_t>(41 + level)]));
  }
  // The six click markers are apart from each other.
  for (int a = 69; a <= 74; ++a) {
    // Six markers give 15 pairs, each tested once.
    for (int b = 69; b < a; ++b) {
      EXPECT_FALSE(ToQRect(layout_->mainButtons[static_cast<std::size_t>(a)])
                       .intersects(ToQRect(layout_->mainButtons[static_cast<std::size_t>(b)])));
    }
  }
}

TEST_F(ShippedSkin, MenuMasksGiveTenAndTwelveRowsThatFitTheirWindows) {
  const QImage menu = LoadSkinImage(Skins() / files::kMenuMask);
  const QImage sub = LoadSkinImage(Skins() / files::kSubMenuMask);
  ASSERT_FALSE(menu.isNull());
  ASSERT_FALSE(sub.isNull());
  // Integer division drops a remainder: a mask 201 pixels high gives rows of 20. The null checks
  // above matter because a null image has height 0 and would give rows of 0.
  const int row = menu.height() / 10;
  const int subRow = sub.height() / 12;
  // One row height for both, tall enough for a line of text.
  EXPECT_EQ(row, subRow);
  EXPECT_GE(row, 18);
  EXPECT_LE(menu.width(), 300);
  // Limits a row to 29 pixels, as 10 * 29 + 1 is 291. The submenu limit alone would allow 33, but
  // both menus share one row height.
  EXPECT_LE(10 * row + 1, 300);
  EXPECT_LE(sub.width(), 300);
  EXPECT_LE(12 * subRow + 1, 400);
  for (std::string_view name : {files::kMenuNormal, files::kMenuOver, files::kMenuDown}) {
    // The looks are one pixel taller than their rows: with rows of 20, a menu image is 201 high
    // and a submenu image 241.
    EXPECT_EQ(LoadSkinImage(Skins() / name).size(), QSize(menu.width(), 10 * row + 1)) << name;
  }
  for (std::string_view name : {files::kSubMenuNormal, files::kSubMenuOver, files::kSubMenuDown}) {
    EXPECT_EQ(LoadSkinImage(Skins() / name).size(), QSize(sub.width(), 12 * subRow + 1)) << name;
  }
}

TEST_F(ShippedSkin, WarningButtonsAreInsideItsShapeAndApart) {
  const QImage mask = LoadSkinImage(Skins() / files::kWarningMask);
  ASSERT_FALSE(mask.isNull());
  // The warning window has its own mask, so InsideShape, which tests against the main window,
  // cannot be used here.
  const QRegion shape = MaskRegion(mask);
  for (const SkinButton& b : layout_->warningButtons) {
    // The empty check is needed for the same reason as in InsideShape: an empty rectangle would
    // pass the subtraction.
    EXPECT_TRUE(!ToQRect(b).isEmpty() && QRegion(ToQRect(b)).subtracted(shape).isEmpty()) << b.text;
    EXPECT_FALSE(b.text.empty());
  }
  EXPECT_FALSE(ToQRect(layout_->warningButtons[0]).intersects(ToQRect(layout_->warningButtons[1])));
  EXPECT_EQ(LoadSkinImage(Skins() / files::kWarningNormal).size(), mask.size());
}

// The window draws "宋体" at 10 points; texts that do not fit spill over.
TEST_F(ShippedSkin, TextsFitWhereTheWindowDrawsThem) {
  QFont font("SimSun");
  // 10 points at 96 dpi are 10 * 96 / 72, about 13.3 pixels, so 14 is the next whole size. A pixel
  // size also keeps the result independent of the screen's dpi.
  font.setPixelSize(14);  // a little larger than 10 points at 96 dpi, for margin
  const QFontMetrics fm(font);
  auto width = [&](const std::string& text) { return fm.horizontalAdvance(QString::fromStdString(text)); };
  // Entries without text measure 0 and pass, so unused indexes need no exception.
  for (int i = 0; i <= 36; ++i) {
    const SkinButton& b = layout_->mainButtons[static_cast<std::size_t>(i)];
    EXPECT_LE(width(b.text), b.width) << "main " << i;
  }
  const SkinButton& status = layout_->mainButtons[1];
  // This text is not in the layout's button table, so the loop above does not cover it; the status
  // field must have room for it too.
  EXPECT_LE(width("配置完成，请点击鼠标第[6]键运行驱动"), status.width);
  for (const auto& table : {layout_->colorButtons}) {
    for (const SkinButton& b : table) EXPECT_LE(width(b.text), b.width) << b.text;
  }
  for (const SkinButton& b : layout_->advancedButtons) EXPECT_LE(width(b.text), b.width) << b.text;
  for (const SkinButton& b : layout_->warningButtons) EXPECT_LE(width(b.text), b.width) << b.text;
  // This and the next line measure sample values that stand outside the layout, against the fields
  // at advanced index 14 and color index 9.
  EXPECT_LE(width("↓999"), layout_->advancedButtons[14].width);
  EXPECT_LE(width("3200"), layout_->colorButtons[9].width);

  // Function names: in the function fields (5 pixels in, clear of the
  // drop-down mark) and in the menus.
  const int menuWidth = LoadSkinImage(Skins() / files::kMenuMask).width();
  for (int code = 1; code <= 54; ++code) {
    const std::string& name = layout_->functionNames[static_cast<std::size_t>(code)];
    EXPECT_FALSE(name.empty()) << code;
    EXPECT_EQ(name.find(','), std::string::npos) << code;
    // Keeps 24 pixels of the menu's width free: a menu 120 wide takes names up to 96.
    EXPECT_LE(width(name), menuWidth - 24) << name;
    for (int field = 17; field <= 22; ++field) {
      // With the 5 pixels on the left and 24 kept on the right, a field 100 wide takes names up to
      // 71. Every name must fit all six fields, as the test ties no name to one field.
      EXPECT_LE(5 + width(name), layout_->mainButtons[static_cast<std::size_t>(field)].width - 24) << name;
    }
  }
}

// Hover and pressed looks must be visible where the pointer acts.
TEST_F(ShippedSkin, HitTestedButtonsChangeLookWhenHoveredAndPressed) {
  // Averages the absolute difference over the rectangle's pixels and three color channels. For a
  // 10 by 10 button the sum must exceed 1200, so a few changed pixels are not enough, while a
  // faint change over the whole button is.
  auto differs = [](const QImage& a, const QImage& b, const QRect& r) {
    long long sum = 0;
    // QRect's bottom() and right() are the last row and column inside, hence the inclusive loops.
    // The rectangles must lie within the images, which the window shape test covers for the
    // meaningful buttons.
    for (int y = r.top(); y <= r.bottom(); ++y) {
      for (int x = r.left(); x <= r.right(); ++x) {
        const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
        sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
      }
    }
    return sum / (3.0 * r.width() * r.height()) > 4.0;  // well above JPEG noise
  };
  struct Page {
    std::string_view normal, over, down;
    // Each button is paired with the number shown in a failure message.
    std::vector<std::pair<const SkinButton*, int>> buttons;
  };
  std::vector<Page> pages(3);
  pages[0] = {files::kMainNormal, files::kMainOver, files::kMainDown, {}};
  pages[1] = {files::kAdvancedNormal, files::kAdvancedOver, files::kAdvancedDown, {}};
  pages[2] = {files::kColorNormal, files::kColorOver, files::kColorDown, {}};
  for (int i : MeaningfulMain()) {
    // Leaves out index 1, the status text, and the markers from 65 on, which the hit-testing check
    // excludes as well.
    if (i != 1 && i <= 64)
      pages[0].buttons.emplace_back(&layout_->mainButtons[static_cast<std::size_t>(i)], i);
  }
  for (int i = 0; i <= 10; ++i) pages[1].buttons.emplace_back(&layout_->advancedButtons[i], i);
  for (int i = 0; i <= 3; ++i) pages[2].buttons.emplace_back(&layout_->colorButtons[i], i);
  for (int f = 0; f <= 16; ++f) {
    // The frame's status text is skipped here for the same reason as on the main page.
    if (f == 1) continue;
    // The added 100 tells frame buttons from the page's own in messages: 107 is frame button 7,
    // while 7 is the page's button 7.
    pages[1].buttons.emplace_back(&layout_->mainButtons[static_cast<std::size_t>(f)], 100 + f);
    pages[2].buttons.emplace_back(&layout_->mainButtons[static_cast<std::size_t>(f)], 100 + f);
  }
  for (const Page& page : pages) {
    const QImage normal = LoadSkinImage(Skins() / page.normal);
    const QImage over = LoadSkinImage(Skins() / page.over);
    const QImage down = LoadSkinImage(Skins() / page.down);
    for (const auto& [button, index] : page.buttons) {
      const QRect r = ToQRect(*button);
      EXPECT_TRUE(differs(normal, over, r)) << page.normal << " hover look of " << index;
      EXPECT_TRUE(differs(normal, down, r)) << page.normal << " pressed look of " << index;
      // Needed besides the two checks above: hover and pressed could both differ from normal and
      // still look the same as each other.
      EXPECT_TRUE(differs(over, down, r)) << page.normal << " hover and pressed alike at " << index;
    }
  }
}

// Built from position and size, so right() is x + width - 1 and pixel loops over the box must
// include it.
QRect CaptionBox(const SkinCaption& c) {
  return {c.x, c.y, c.width, c.height};
}

// The warning window, where the pages' numbers name the main window's pages.
constexpr int kWarningWindow = kPageCount;

// Every caption of the skin with the pages (or the warning window) it shows
// on.
struct ShownCaption {
  // Points into the layout given to Captions, so that layout must outlive the list and its
  // captions must stay in place.
  const SkinCaption* caption;
  std::vector<int> pages;
  std::string where;
};

// Walks the tables in a fixed order: main, color, advanced, warning. Two layouts with the same
// captions filled in therefore give lists that match by position, which the language comparison
// relies on.
std::vector<ShownCaption> Captions(const SkinLayout& layout) {
  std::vector<ShownCaption> shown;
  const auto add = [&](const CaptionTable& table, const char* name, auto pagesOf) {
    for (std::size_t i = 0; i < table.size(); ++i) {
      // Empty captions are skipped, but the label keeps the table index, so "main caption 3" is
      // entry 3 even when earlier ones are empty.
      if (!table[i].IsEmpty()) shown.push_back({&table[i], pagesOf(table[i]), name + std::to_string(i)});
    }
  };
  add(layout.mainCaptions, "main caption ", [](const SkinCaption& c) {
    // A caption marked as frame appears on all three pages, so every later check runs against each
    // page's images and buttons.
    return c.frame ? std::vector<int>{kPageMain, kPageAdvanced, kPageColor} : std::vector<int>{kPageMain};
  });
  add(layout.colorCaptions, "color caption ",
      [](const SkinCaption&) { return std::vector<int>{kPageColor}; });
  add(layout.advancedCaptions, "advanced caption ",
      [](const SkinCaption&) { return std::vector<int>{kPageAdvanced}; });
  add(layout.warningCaptions, "warning caption ",
      [](const SkinCaption&) { return std::vector<int>{kWarningWindow}; });
  return shown;
}

// The images of a page: its three looks, and for the color page the two
// light previews copied into it; the warning window's two.
std::vector<std::string_view> ImagesOf(int page) {
  // The main page is the default case, so a new page number would get the main images until it has
  // a case of its own.
  switch (page) {
    case kWarningWindow: return {files::kWarningNormal, files::kWarningOver};
    case kPageAdvanced: return {files::kAdvancedNormal, files::kAdvancedOver, files::kAdvancedDown};
    case kPageColor:
      return {files::kColorNormal, files::kColorOver, files::kColorDown, files::kColorPreviewGray,
              files::kColorPreviewBlue};
    default: return {files::kMainNormal, files::kMainOver, files::kMainDown};
  }
}

bool HasHan(const QString& text) {
  return std::any_of(text.begin(), text.end(), [](QChar c) { return c.script() == QChar::Script_Han; });
}

// Where a skin's images carried texts, they now carry none: the window
// draws them from the skin's captions, in its language.
TEST_F(ShippedSkin, CaptionsAreDrawnByTheWindowInItsLanguageNotCarriedByTheImages) {
  const std::vector<ShownCaption> captions = Captions(*layout_);
  // Guards the loops below, which would pass without checking anything if the list were empty.
  ASSERT_GE(captions.size(), 7u);
  // The images are plain background in every caption's box.
  for (const ShownCaption& shown : captions) {
    const QRect box = CaptionBox(*shown.caption);
    for (int page : shown.pages) {
      for (std::string_view name : ImagesOf(page)) {
        const QImage image = LoadSkinImage(Skins() / name).convertToFormat(QImage::Format_RGB32);
        // First pass: sums per channel for the mean. The second pass finds the pixel furthest from
        // that mean, so even a thin stroke shows, where an average difference would hide it.
        long long sum[3] = {};
        for (int y = box.top(); y <= box.bottom(); ++y) {
          for (int x = box.left(); x <= box.right(); ++x) {
            const QRgb p = image.pixel(x, y);
            sum[0] += qRed(p);
            sum[1] += qGreen(p);
            sum[2] += qBlue(p);
          }
        }
        // Widened before the multiplication to match the sums. Dividing by it cuts the fraction
        // off, so the mean can be up to one level low, small beside the tolerance of 10.
        const long long n = static_cast<long long>(box.width()) * box.height();
        int deviation = 0;
        for (int y = box.top(); y <= box.bottom(); ++y) {
          for (int x = box.left(); x <= box.right(); ++x) {
            const QRgb p = image.pixel(x, y);
            // The largest deviation over all pixels and channels counts: with a mean of 200, one
            // pixel at 188 gives 12 and fails.
            deviation = std::max({deviation, std::abs(qRed(p) - static_cast<int>(sum[0] / n)),
                                  std::abs(qGreen(p) - static_cast<int>(sum[1] / n)),
                                  std::abs(qBlue(p) - static_cast<int>(sum[2] / n))});
          }
        }
        EXPECT_LE(deviation, 10) << shown.where << " in " << name;  // JPEG noise, no ink
      }
    }
  }

  // The skin's own texts are Chinese; its English set has every caption.
  SkinLayout english = *layout_;
  ASSERT_TRUE(ApplyTextSet(english, "en"));
  const std::vector<ShownCaption> englishCaptions = Captions(english);
  // Fatal, because the loop below reads both lists with the same index.
  ASSERT_EQ(englishCaptions.size(), captions.size());
  for (std::size_t i = 0; i < captions.size(); ++i) {
    const QString own = QString::fromStdString(captions[i].caption->text);
    const QString other = QString::fromStdString(englishCaptions[i].caption->text);
    // Only Latin letters are refused in the Chinese texts; digits and punctuation may appear in
    // either language.
    EXPECT_FALSE(own.contains(QRegularExpression("[A-Za-z]")))
        << captions[i].where << ": " << own.toStdString();
    EXPECT_FALSE(HasHan(other)) << captions[i].where << ": " << other.toStdString();
    EXPECT_FALSE(other.isEmpty()) << captions[i].where;
  }

  // Painted: the Chinese window shows its captions where the image has
  // none, and other pixels there than the English window.
  RegisterSkinFonts();
  std::vector<std::filesystem::path> folders = {std::filesystem::current_path() / "skin_screens"};
  // An extra output folder when the variable is set; the pictures then go to both places.
  if (const char* extra = std::getenv("VELMORA_SCREENS_DIR")) folders.emplace_back(extra);
  const char* const pageNames[] = {"main", "advanced", "color"};
  // Covers the main window's pages only. kWarningWindow equals kPageCount, so warning captions
  // never match a page here and are not painted.
  for (int page = 0; page < kPageCount; ++page) {
    PageView view;
    // One view serves both paintings, so a difference between them comes from the layout's texts
    // or the installed language, not from the state shown.
    view.page = page;
    view.currentSlot = 1;
    view.buttonCodes = {1, 2, 3, 5, 4, 6};
    const PageImages images = LoadPageImages(*layout_, page);
    const QImage chinese = PaintPage(*layout_, view, images, PageOverlay{});
    // PaintPage gets no language, so the installed one applies. It is switched just for this
    // painting and put back at once, as the next page starts with the Chinese picture.
    i18n::InstallTranslations(i18n::UiLanguage::kEnglish);
    const QImage inEnglish = PaintPage(english, view, images, PageOverlay{});
    i18n::InstallTranslations(i18n::UiLanguage::kChinese);
    const QImage resting = images.normal.convertToFormat(QImage::Format_RGB32);
    for (const ShownCaption& shown : captions) {
      if (std::find(shown.pages.begin(), shown.pages.end(), page) == shown.pages.end()) continue;
      const QRect box = CaptionBox(*shown.caption);
      int drawn = 0;
      int differing = 0;
      for (int y = box.top(); y <= box.bottom(); ++y) {
        for (int x = box.left(); x <= box.right(); ++x) {
          // Adds the comparison as 0 or 1, which counts the pixels that differ from the bare
          // background; the next line counts those that differ between the languages.
          drawn += chinese.pixel(x, y) != resting.pixel(x, y);
          differing += chinese.pixel(x, y) != inEnglish.pixel(x, y);
        }
      }
      // More than 20 pixels must have changed, so a caption reduced to a stray dot fails. The
      // second count catches a window that draws the same text in both languages.
      EXPECT_GT(drawn, 20) << shown.where << " on page " << page;
      EXPECT_GT(differing, 20) << shown.where << " on page " << page;
    }
    // Saved after the checks, which are not fatal, so the pictures are written for a failing
    // caption too.
    for (const auto& folder : folders) {
      std::filesystem::create_directories(folder);
      const std::string stem = std::string("window_") + pageNames[page];
      EXPECT_TRUE(chinese.save(QString::fromStdString((folder / (stem + "_zh.png")).string())));
      EXPECT_TRUE(inEnglish.save(QString::fromStdString((folder / (stem + "_en.png")).string())));
    }
  }
}

// A caption's text is cut at its box: each must fit whole in both
// languages, lie inside its window and clear of the buttons of its pages
// (whose hover and pressed copies would cover it).
TEST_F(ShippedSkin, CaptionsFitTheirBoxesInBothLanguagesClearOfTheButtons) {
  SkinLayout english = *layout_;
  ASSERT_TRUE(ApplyTextSet(english, "en"));
  RegisterSkinFonts();
  for (const auto& [layout, language] :
       {std::pair{layout_, i18n::UiLanguage::kChinese}, std::pair{&english, i18n::UiLanguage::kEnglish}}) {
    // Installed before measuring, so that the font and flags are asked for under the same language
    // as the texts of the paired layout.
    i18n::InstallTranslations(language);
    for (const ShownCaption& shown : Captions(*layout)) {
      const SkinCaption& c = *shown.caption;
      const QFontMetrics metrics(CaptionFont(c));
      // The box guides the layout of the text, but the returned rectangle may be larger than it;
      // that excess is what the two checks look for.
      const QRect needed = metrics.boundingRect(QRect(0, 0, c.width, c.height), CaptionFlags(c),
                                                QString::fromStdString(c.text));
      EXPECT_LE(needed.width(), c.width) << shown.where << " " << c.text;
      EXPECT_LE(needed.height(), c.height) << shown.where << " " << c.text;
    }
  }
  // Puts back the language the other tests expect; the loop above ends with English.
  i18n::InstallTranslations(i18n::UiLanguage::kChinese);
  const QRegion warningShape = MaskRegion(LoadSkinImage(Skins() / files::kWarningMask));
  for (const ShownCaption& shown : Captions(*layout_)) {
    const QRect box = CaptionBox(*shown.caption);
    // A caption of the warning window is measured against that window's mask and two buttons only;
    // the main window's shape and frame do not apply to it.
    if (shown.pages == std::vector<int>{kWarningWindow}) {
      EXPECT_TRUE(QRegion(box).subtracted(warningShape).isEmpty()) << shown.where;
      for (const SkinButton& b : layout_->warningButtons)
        EXPECT_FALSE(box.intersects(ToQRect(b))) << shown.where;
      continue;
    }
    EXPECT_TRUE(InsideShape(box)) << shown.where;
    // The frame buttons are present on every page, so they are checked before the page's own
    // table, whichever pages the caption shows on.
    for (int i = 0; i <= 16; ++i)
      EXPECT_FALSE(box.intersects(ToQRect(layout_->mainButtons[static_cast<std::size_t>(i)]))) << shown.where;
    for (int page : shown.pages) {
      if (page == kPageMain) {
        // Takes the whole table, including markers and indexes without a meaning. An entry left at
        // zero size is a null rectangle, which intersects nothing.
        for (const SkinButton& b : layout_->mainButtons)
          EXPECT_FALSE(box.intersects(ToQRect(b))) << shown.where;
      } else if (page == kPageColor) {
        for (const SkinButton& b : layout_->colorButtons)
          EXPECT_FALSE(box.intersects(ToQRect(b))) << shown.where;
      } else {
        for (const SkinButton& b : layout_->advancedButtons) {
          EXPECT_FALSE(box.intersects(ToQRect(b))) << shown.where;
        }
      }
    }
  }
}

// Writes a new skin into a temporary folder and compares each file produced with its shipped
// namesake. A change to the generator therefore has to be committed together with its regenerated
// output.
TEST(SkinGenerator, RegeneratingReproducesTheCommittedSkin) {
  TempDir dir;
  std::string failed;
  ASSERT_TRUE(design::WriteSkin(dir.path(), &failed)) << failed;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    const std::string name = entry.path().filename().string();
    SCOPED_TRACE(name);
    ASSERT_TRUE(std::filesystem::exists(Skins() / name));
    if (name.ends_with(".ini")) {
      // Text files must match byte for byte, including encoding and line ends; the tolerance
      // further down is for images.
      EXPECT_EQ(ReadFile(entry.path()), ReadFile(Skins() / name));
      continue;
    }
    // Images: same size and, within the rounding of another JPEG or font
    // library, the same pixels.
    const QImage fresh = LoadSkinImage(entry.path()).convertToFormat(QImage::Format_RGB32);
    const QImage shipped = LoadSkinImage(Skins() / name).convertToFormat(QImage::Format_RGB32);
    // Fatal, because the loops read both images with the coordinates of the new one.
    ASSERT_EQ(fresh.size(), shipped.size());
    long long sum = 0;
    for (int y = 0; y < fresh.height(); ++y) {
      // Format_RGB32 stores each pixel as one QRgb, so a scan line can be read as an array. Lines
      // are fetched one at a time because their length in bytes may include padding.
      const QRgb* a = reinterpret_cast<const QRgb*>(fresh.constScanLine(y));
      const QRgb* b = reinterpret_cast<const QRgb*>(shipped.constScanLine(y));
      for (int x = 0; x < fresh.width(); ++x) {
        sum += std::abs(qRed(a[x]) - qRed(b[x])) + std::abs(qGreen(a[x]) - qGreen(b[x])) +
               std::abs(qBlue(a[x]) - qBlue(b[x]));
      }
    }
    // The mean difference per channel must stay under 2 of 255 levels: for a 10 by 10 image, a sum
    // below 600. This is half the limit above which two button looks count as different.
    EXPECT_LT(sum / (3.0 * fresh.width() * fresh.height()), 2.0);
  }
  // The layout drawn is the layout shipped.
  SkinLayout shipped;
  ASSERT_TRUE(LoadPageLayout(Skins(), shipped, nullptr));
  ASSERT_TRUE(LoadWarningLayout(shipped, nullptr));
  SkinLayout drawn = design::DefaultLayout();
  drawn.skinsFolder = shipped.skinsFolder;
  drawn.windowWidth = shipped.windowWidth = 0;
  drawn.windowHeight = 0;
  // Compared table by table, so a failure names the one that has drifted from the generator.
  EXPECT_EQ(drawn.mainButtons, shipped.mainButtons);
  EXPECT_EQ(drawn.functionNames, shipped.functionNames);
  EXPECT_EQ(drawn.colorButtons, shipped.colorButtons);
  EXPECT_EQ(drawn.advancedButtons, shipped.advancedButtons);
  EXPECT_EQ(drawn.warningButtons, shipped.warningButtons);
  EXPECT_EQ(drawn.macroListRect, shipped.macroListRect);
  EXPECT_EQ(drawn.eventListRect, shipped.eventListRect);
  EXPECT_EQ(drawn.macroNameRect, shipped.macroNameRect);
  EXPECT_EQ(drawn.repeatCountRect, shipped.repeatCountRect);
  EXPECT_EQ(drawn.mainCaptions, shipped.mainCaptions);
  EXPECT_EQ(drawn.colorCaptions, shipped.colorCaptions);
  EXPECT_EQ(drawn.advancedCaptions, shipped.advancedCaptions);
  EXPECT_EQ(drawn.warningCaptions, shipped.warningCaptions);
}

// Screenshots of the three pages, the warning and the menus, for a person to
// look at: written to the build folder, and to VELMORA_SCREENS_DIR when set.
TEST_F(ShippedSkin, ScreenshotsComposeFromTheShippedImages) {
  std::vector<std::filesystem::path> folders = {std::filesystem::current_path() / "skin_screens"};
  if (const char* extra = std::getenv("VELMORA_SCREENS_DIR")) folders.emplace_back(extra);
  struct Shot {
    const char* name;
    int page, hover, pressed;
  };
  const Shot shots[] = {
      {"skin_main.png", 0, 18, 0}, {"skin_advanced.png", 1, 2, 7}, {"skin_color.png", 2, 2, 0}};
  // Indexed by the shot's page number, so the order must stay main, advanced, color.
  const std::string_view overs[] = {files::kMainOver, files::kAdvancedOver, files::kColorOver};
  for (const Shot& shot : shots) {
    const QImage image = design::ComposePreview(Skins(), *layout_, shot.page, shot.hover, shot.pressed);
    // Fatal, since a pixel is read from the picture below.
    ASSERT_EQ(image.size(), QSize(layout_->windowWidth, layout_->windowHeight));
    // The hovered button shows its hover look, outside the text.
    const auto& table =
        shot.page == 0 ? layout_->mainButtons.data()
                       : (shot.page == 1 ? layout_->advancedButtons.data() : layout_->colorButtons.data());
    // The tables are arrays of different lengths, so the shot's one is reached through a plain
    // pointer, without a bounds check. A hover index in the list must exist in the table of its
    // page.
    const QRect hovered = ToQRect(table[shot.hover]);
    const QImage over = LoadSkinImage(Skins() / overs[shot.page]).convertToFormat(QImage::Format_RGB32);
    // The middle of the top edge, one pixel down: for a button at (100, 50) that is 40 wide, the
    // point (120, 51).
    const QPoint edge = hovered.topLeft() + QPoint(hovered.width() / 2, 1);
    // Exact equality works because both pixels come from the same hover image, so JPEG noise is
    // the same in each.
    EXPECT_EQ(image.pixel(edge), over.pixel(edge)) << shot.name;
    for (const auto& folder : folders) {
      // Does nothing when the folder is already there, so it can be repeated for each shot.
      std::filesystem::create_directories(folder);
      EXPECT_TRUE(image.save(QString::fromStdString((folder / shot.name).string())));
    }
  }
  // Relies on the loop above to have created the folders.
  for (const auto& folder : folders) {
    EXPECT_TRUE(design::ComposeWarningPreview(Skins(), *layout_, 0)
                    .save(QString::fromStdString((folder / "skin_warning.png").string())));
    EXPECT_TRUE(design::ComposeMenuPreview(Skins(), *layout_, 7)
                    .save(QString::fromStdString((folder / "skin_menu.png").string())));
  }
}

}  // namespace
}  // namespace velmora::skin
