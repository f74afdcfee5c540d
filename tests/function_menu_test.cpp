// The function menus from the shipped skin on a plain main window: choices
// from the menu and the sub-menus, the left-click guarantee through them, the
// macro sub-menu's size and place, the warning before opening, and closing.
#include "skin/function_menu.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <algorithm>

#include "config/mouse_config.h"
#include "skin/dpi_controls.h"
#include "skin/page_painter.h"
#include "skin/skin_image_cache.h"
#include "skin/skin_images.h"
#include "skin/warning_dlg.h"
#include "tests/macro_names.h"
#include "tests/test_support.h"

namespace velmora::skin {
namespace {

class MenuTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    RegisterSkinFonts();
    layout_ = new SkinLayout;
    ASSERT_TRUE(LoadPageLayout(testing::SourcePath("skins"), *layout_, [](std::string_view) {}));
    ASSERT_TRUE(LoadWarningLayout(*layout_, [](std::string_view) {}));
  }
  static void TearDownTestSuite() { delete layout_; }

  void SetUp() override {
    SetDefaultConfiguration(config_);
    window_.setGeometry(100, 50, 800, 600);
    window_.show();
  }

  // Opens the menu of mouse button 4 and, with the pointer on row 9, its
  // macro sub-menu; nullptr when either does not open.
  CSubMenuDlg* OpenMacroSubMenu(FunctionMenus& menus, QPointer<CMenuDlg>& menu) {
    if (!menus.Open(4)) return nullptr;
    menu = menus.menu();
    Mouse(*menu, QEvent::MouseMove, Row(*menu, 9));
    Settle(menu);
    return menu ? menu->subMenu() : nullptr;
  }

  std::unique_ptr<FunctionMenus> Menus() {
    FunctionMenus::Hooks hooks;
    hooks.menu.assign = [this](int button, int32_t code) { AssignFunction(config_, button, code); };
    hooks.menu.macroNames = [this] { return macros_; };
    hooks.menu.subMenuChosen = [this] { ++repaints_; };
    hooks.menu.unavailable = unavailable_;
    hooks.needsWarning = [this](int button) { return NeedsLeftClickWarning(config_, button); };
    hooks.askWarning = [this](int button, QPoint at) {
      warnedAt_.push_back(at);
      warnedFor_.push_back(button);
      return answer_;
    };
    return std::make_unique<FunctionMenus>(*layout_, window_, std::move(hooks));
  }

  static void Mouse(QWidget& w, QEvent::Type type, QPoint at) {
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
    QMouseEvent event(type, QPointF(at), QPointF(w.mapToGlobal(at)), button, held, Qt::NoModifier);
    QApplication::sendEvent(&w, &event);
  }
  static void Click(QWidget& w, QPoint at) {
    Mouse(w, QEvent::MouseMove, at);
    Mouse(w, QEvent::MouseButtonPress, at);
    Mouse(w, QEvent::MouseButtonRelease, at);
  }
  // Paints the menu and runs what the paint posted (the sub-menu's
  // replacement) and the deferred deletes.
  static void Settle(QWidget* w) {
    if (w) w->repaint();
    // The paint may itself come from the queue and post the replacement.
    for (int pass = 0; pass < 3; ++pass) QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  static QPoint Row(const CMenuDlg& menu, int row) {
    return {menu.menuWidth() / 2, menu.rowHeight() * (row - 1) + menu.rowHeight() / 2};
  }
  static QPoint Item(const CSubMenuDlg& sub, int item) {
    return {20, sub.rowHeight() * (item - 1) + sub.rowHeight() / 2};
  }

  static inline SkinLayout* layout_ = nullptr;
  QWidget window_;
  MouseConfig config_;
  std::vector<QString> macros_;
  std::vector<QPoint> warnedAt_;
  std::vector<int> warnedFor_;
  int answer_ = WarningDlg::kGoOn;
  int repaints_ = 0;
  std::function<bool(int32_t)> unavailable_;
};

// The text of band `row` (1-based) of a menu's shot: its brightest grey
// pixel (the texts are smoothed: white text peaks near white, grey text near
// its grey), and its red pixels (the hot text).
struct RowText {
  int peak = 0;
  int red = 0;
};
RowText RowTextOf(const QImage& shot, int rowHeight, int row) {
  RowText text;
  for (int y = rowHeight * (row - 1); y < rowHeight * row; ++y) {
    for (int x = 0; x < shot.width(); ++x) {
      const QRgb p = shot.pixel(x, y);
      const int low = std::min({qRed(p), qGreen(p), qBlue(p)});
      if (std::max({qRed(p), qGreen(p), qBlue(p)}) - low < 12) text.peak = std::max(text.peak, low);
      text.red += qRed(p) > 200 && qGreen(p) < 60 && qBlue(p) < 60;
    }
  }
  return text;
}
// White text and grey text told apart by their peaks.
bool IsWhite(const RowText& text) {
  return text.peak > 170 && text.red == 0;
}
bool IsGrey(const RowText& text) {
  return text.peak >= 80 && text.peak <= 135 && text.red == 0;
}

TEST_F(MenuTest, SizesFromTheMaskBelowTheField) {
  const QImage mask = LoadSkinImage(layout_->File(files::kMenuMask));
  auto menus = Menus();
  ASSERT_TRUE(menus->Open(2));
  CMenuDlg* menu = menus->menu();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->windowTitle(), "MainMenuDlg");
  EXPECT_EQ(menu->menuWidth(), mask.width());
  EXPECT_EQ(menu->rowHeight(), mask.height() / 10);
  EXPECT_EQ(menu->menuHeight(), 10 * (mask.height() / 10) + 1);
  const SkinButton& field = layout_->mainButtons[18];
  EXPECT_EQ(menu->pos(), QPoint(100 + field.x, 50 + field.y + field.height));
  EXPECT_EQ(menus->MenuPosition(2), menu->pos());
}

TEST_F(MenuTest, RowsOneToSixChooseAndClose) {
  struct Case {
    std::array<int32_t, 6> codes;
    int button;
    int row;
    std::array<int32_t, 6> after;
  };
  const Case cases[] = {
      {{1, 2, 3, 5, 4, 6}, 2, 3, {1, 3, 3, 5, 4, 6}},
      {{1, 2, 3, 5, 4, 6}, 1, 2, {2, 1, 3, 5, 4, 6}},
      {{2, 2, 3, 5, 4, 1}, 6, 2, {2, 2, 3, 5, 4, 1}},
  };
  for (const Case& c : cases) {
    std::copy(c.codes.begin(), c.codes.end(), config_.buttonCodes.begin());
    auto menus = Menus();
    ASSERT_TRUE(menus->Open(c.button));
    QPointer<CMenuDlg> menu = menus->menu();
    Click(*menu, Row(*menu, c.row));
    Settle(nullptr);
    EXPECT_TRUE(menu.isNull()) << "button " << c.button;
    EXPECT_TRUE(std::equal(c.after.begin(), c.after.end(), config_.buttonCodes.begin()))
        << "button " << c.button;
  }
}

TEST_F(MenuTest, HoveredRowShowsOverBandAndRedText) {
  auto menus = Menus();
  ASSERT_TRUE(menus->Open(3));
  CMenuDlg& menu = *menus->menu();
  Mouse(menu, QEvent::MouseMove, Row(menu, 4));
  EXPECT_EQ(menu.hotRow(), 4);
  const QImage shot = menu.grab(QRect(0, 0, menu.menuWidth(), menu.menuHeight())).toImage();
  const QImage over = LoadSkinImage(layout_->File(files::kMenuOver)).convertToFormat(QImage::Format_RGB32);
  const QImage normal =
      LoadSkinImage(layout_->File(files::kMenuNormal)).convertToFormat(QImage::Format_RGB32);
  const QPoint inHot(1, menu.rowHeight() * 3 + 1);
  const QPoint inOther(1, menu.rowHeight() * 5 + 1);
  ASSERT_NE(over.pixel(inHot), normal.pixel(inHot));
  EXPECT_EQ(shot.pixel(inHot), over.pixel(inHot));
  EXPECT_EQ(shot.pixel(inOther), normal.pixel(inOther));
  // The hot row's text is red, the others' white (edges smoothed).
  const auto countRed = [&](int row) {
    int red = 0;
    for (int y = menu.rowHeight() * (row - 1); y < menu.rowHeight() * row; ++y)
      for (int x = 0; x < menu.menuWidth(); ++x) {
        const QRgb p = shot.pixel(x, y);
        red += qRed(p) > 200 && qGreen(p) < 60 && qBlue(p) < 60;
      }
    return red;
  };
  EXPECT_GT(countRed(4), 5);
  EXPECT_EQ(countRed(6), 0);
}

TEST_F(MenuTest, MacroSubMenuOfThreeMacros) {
  macros_ = {"alpha", "beta", "gamma"};
  auto menus = Menus();
  QPointer<CMenuDlg> menu;
  CSubMenuDlg* sub = OpenMacroSubMenu(*menus, menu);
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(sub->itemCount(), 3);
  EXPECT_EQ(sub->menuHeight(), 3 * sub->rowHeight() + 1);
  EXPECT_EQ(sub->ItemText(2), "beta");
  const QPoint menuTop = menu->mapToGlobal(QPoint(0, 0));
  EXPECT_EQ(sub->pos(), QPoint(menuTop.x() + menu->menuWidth(), menuTop.y() + 6 * menu->rowHeight()));

  Click(*sub, Item(*sub, 2));
  EXPECT_EQ(config_.buttonCodes[3], 42);
  EXPECT_EQ(repaints_, 1);
  menus->BeforePaint();  // the main window's next paint
  Settle(nullptr);
  EXPECT_TRUE(menu.isNull());
  EXPECT_EQ(menus->menu(), nullptr);
}

// The macro sub-menu cuts a name to its row with "…" and shows the whole
// name as the tool tip of the row under the pointer; the name itself stays.
TEST_F(MenuTest, MacroNamesAreCutToTheirRowAndWholeInTheToolTip) {
  static const QImage kDevice(1, 1, QImage::Format_RGB32);
  const QFontMetrics metrics(SkinFont(), &kDevice);
  const int room = CachedSkinImage(layout_->File(files::kSubMenuMask)).width() - 4;
  const std::vector<testing::NamedWidth> names = testing::MacroNamesFor(metrics, room);
  macros_.clear();
  for (const auto& named : names) macros_.push_back(named.name);
  auto menus = Menus();
  QPointer<CMenuDlg> menu;
  CSubMenuDlg* sub = OpenMacroSubMenu(*menus, menu);
  ASSERT_NE(sub, nullptr);
  for (int item = 1; item <= static_cast<int>(names.size()); ++item) {
    const auto& [kind, name] = names[static_cast<std::size_t>(item - 1)];
    const QString drawn = sub->DrawnText(item);
    EXPECT_LE(metrics.horizontalAdvance(drawn), room) << kind;
    EXPECT_EQ(drawn == name, metrics.horizontalAdvance(name) <= room) << kind;
    if (drawn != name) {
      EXPECT_TRUE(drawn.endsWith(QChar(0x2026))) << kind;
    }
    EXPECT_EQ(sub->ItemText(item), name) << kind;
    Mouse(*sub, QEvent::MouseMove, Item(*sub, item));
    EXPECT_EQ(sub->toolTip(), name) << kind;
  }
  EXPECT_NE(sub->DrawnText(4), names[3].name);  // the Chinese name is cut
}

TEST_F(MenuTest, SubMenusOfRowsSevenEightAndTen) {
  struct Case {
    int row;
    int items;
    int item;
    int32_t code;
    int topRows;
  };
  for (const Case& c : {Case{7, 9, 9, 19, -1}, Case{8, 6, 1, 21, 2}, Case{10, 10, 4, 34, 0}}) {
    SCOPED_TRACE(::testing::Message() << "row " << c.row);
    auto menus = Menus();
    ASSERT_TRUE(menus->Open(5));
    QPointer<CMenuDlg> menu = menus->menu();
    Mouse(*menu, QEvent::MouseMove, Row(*menu, c.row));
    Settle(menu);
    CSubMenuDlg* sub = menu->subMenu();
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->itemCount(), c.items);
    EXPECT_EQ(sub->pos().y(), menu->mapToGlobal(QPoint(0, 0)).y() + c.topRows * menu->rowHeight());
    EXPECT_EQ(sub->ItemText(c.item),
              QString::fromStdString(layout_->functionNames[static_cast<std::size_t>(c.code)]));
    Click(*sub, Item(*sub, c.item));
    EXPECT_EQ(config_.buttonCodes[4], c.code);
  }
}

TEST_F(MenuTest, PressOnRowEightChoosesNothingAndKeepsItsSubMenu) {
  auto menus = Menus();
  ASSERT_TRUE(menus->Open(2));
  QPointer<CMenuDlg> menu = menus->menu();
  const MouseConfig before = config_;
  Click(*menu, Row(*menu, 8));
  Settle(menu);
  ASSERT_FALSE(menu.isNull());
  EXPECT_EQ(config_, before);
  ASSERT_NE(menu->subMenu(), nullptr);
  EXPECT_EQ(menu->subMenu()->menuRow(), 8);
  Mouse(*menu, QEvent::MouseMove, Row(*menu, 2));
  Settle(menu);
  EXPECT_EQ(menu->subMenu(), nullptr);
}

// On its way to a sub-menu the pointer crosses other rows: the sub-menu
// stays while the pointer heads for it, the row under the pointer takes over
// once the pointer rests there, and at once when the pointer moves away.
TEST_F(MenuTest, TheOpenSubMenuStaysWhileThePointerHeadsForIt) {
  auto menus = Menus();
  menus->SetSubMenuSwitchDelay(std::chrono::milliseconds(1500));
  const auto subRow = [&] {
    const CSubMenuDlg* sub = menus->menu()->subMenu();
    return sub ? sub->menuRow() : 0;
  };
  const auto openOnRowSeven = [&](QPoint at) {
    menus->Close();
    Settle(nullptr);
    ASSERT_TRUE(menus->Open(2));
    Mouse(*menus->menu(), QEvent::MouseMove, at);
    Settle(menus->menu());
    ASSERT_EQ(subRow(), 7);
  };
  const auto moveTo = [&](QPoint at) {
    Mouse(*menus->menu(), QEvent::MouseMove, at);
    Settle(menus->menu());
  };
  ASSERT_TRUE(menus->Open(2));
  const int width = menus->menu()->menuWidth();
  const int rowHeight = menus->menu()->rowHeight();
  const QPoint onSeven(width / 4, 6 * rowHeight + rowHeight / 2);
  // Row 8's middle, near the menu's right edge: the sub-menu of row 7 (rows
  // 0 to 8) lies beyond it.
  const QPoint onEightNearTheSubMenu(width - 2, 7 * rowHeight + rowHeight / 2);

  // A diagonal path from row 7 to its sub-menu, across row 8.
  openOnRowSeven(onSeven);
  constexpr int kSteps = 6;
  for (int step = 1; step <= kSteps; ++step) {
    moveTo(onSeven + (onEightNearTheSubMenu - onSeven) * step / kSteps);
    EXPECT_EQ(menus->menu()->hotRow(), 7) << "step " << step;
    EXPECT_EQ(subRow(), 7) << "step " << step;
  }
  // It arrives in the sub-menu: row 7's stays, well past the delay.
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(menus->menu(), &leave);
  QTest::qWait(static_cast<int>(menus->subMenuSwitchDelay().count() * 3 / 2));
  Settle(nullptr);
  EXPECT_EQ(menus->menu()->hotRow(), 7);
  EXPECT_EQ(subRow(), 7);

  // The same path, but the pointer rests on row 8: row 8 takes over after
  // the delay, with its own sub-menu.
  openOnRowSeven(onSeven);
  moveTo(onEightNearTheSubMenu);
  EXPECT_EQ(subRow(), 7);
  QTRY_COMPARE_WITH_TIMEOUT(menus->menu()->hotRow(), 8, 10000);
  Settle(menus->menu());
  EXPECT_EQ(subRow(), 8);

  // Away from the sub-menu (down and to the left): row 8 at once.
  openOnRowSeven(QPoint(width - 4, 6 * rowHeight + rowHeight / 2));
  moveTo({width / 4, 7 * rowHeight + rowHeight / 2});
  EXPECT_EQ(menus->menu()->hotRow(), 8);
  EXPECT_EQ(subRow(), 8);

  // A press before the delay ends is on the row under the pointer, which
  // takes over at once.
  openOnRowSeven(onSeven);
  const QPoint onEight = onSeven + (onEightNearTheSubMenu - onSeven) * 4 / kSteps;
  moveTo(onEight);
  ASSERT_EQ(menus->menu()->hotRow(), 7);
  Mouse(*menus->menu(), QEvent::MouseButtonPress, onEight);
  EXPECT_EQ(menus->menu()->hotRow(), 8);
}

TEST_F(MenuTest, WarningExactlyWhenTheOtherFiveLackTheLeftClick) {
  auto menus = Menus();
  ASSERT_TRUE(menus->Open(2));
  EXPECT_TRUE(warnedAt_.empty());
  ASSERT_TRUE(menus->Open(1));
  ASSERT_EQ(warnedAt_.size(), 1u);
  EXPECT_EQ(warnedAt_[0], menus->MenuPosition(1));
  EXPECT_EQ(warnedFor_, std::vector<int>{1});

  config_.buttonCodes[2] = 1;
  ASSERT_TRUE(menus->Open(1));
  EXPECT_EQ(warnedAt_.size(), 1u);

  config_.buttonCodes[0] = 2;
  config_.buttonCodes[2] = 3;
  answer_ = WarningDlg::kCancel;
  menus->Close();
  for (int b = 1; b <= 6; ++b) EXPECT_FALSE(menus->Open(b)) << b;
  EXPECT_EQ(warnedAt_.size(), 7u);
  EXPECT_EQ(warnedFor_, (std::vector<int>{1, 1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(menus->menu(), nullptr);
}

TEST_F(MenuTest, EscapeClosesAndANewMenuIsMadeNext) {
  auto menus = Menus();
  ASSERT_TRUE(menus->Open(3));
  QPointer<CMenuDlg> first = menus->menu();
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(first, &escape);
  Settle(nullptr);
  EXPECT_TRUE(first.isNull());
  menus->Close();  // already gone: nothing
  ASSERT_TRUE(menus->Open(3));
  EXPECT_NE(menus->menu(), nullptr);
}

// Where synthetic input cannot reach the desktop: the mute key, the
// shortcuts and the macros are grey, never hot, and choose nothing; the
// other entries work as before.
TEST_F(MenuTest, EntriesThatNeedSyntheticInputAreGreyAndChooseNothing) {
  unavailable_ = [](int32_t code) { return UsesSyntheticInput(PcActionOf(code)); };
  macros_ = {"alpha", "beta"};
  auto menus = Menus();
  ASSERT_TRUE(menus->Open(2));
  QPointer<CMenuDlg> menu = menus->menu();
  for (int row = 1; row <= 10; ++row) EXPECT_EQ(menu->RowAvailable(row), row != kRowMacros) << row;
  const auto shotOf = [](QWidget& w, int width, int height) {
    return w.grab(QRect(0, 0, width, height)).toImage().convertToFormat(QImage::Format_RGB32);
  };

  // The macro row is grey, hovered too, and still shows its sub-menu.
  Mouse(*menu, QEvent::MouseMove, Row(*menu, kRowMacros));
  Settle(menu);
  QImage shot = shotOf(*menu, menu->menuWidth(), menu->menuHeight());
  EXPECT_TRUE(IsGrey(RowTextOf(shot, menu->rowHeight(), kRowMacros)))
      << RowTextOf(shot, menu->rowHeight(), 9).peak;
  EXPECT_TRUE(IsWhite(RowTextOf(shot, menu->rowHeight(), 3))) << RowTextOf(shot, menu->rowHeight(), 3).peak;
  ASSERT_NE(menu->subMenu(), nullptr);
  EXPECT_FALSE(menu->subMenu()->ItemAvailable(1));
  EXPECT_FALSE(menu->subMenu()->ItemAvailable(2));

  // Row 10: Ctrl+C .. Alt+F4 grey, the programs, lock and next slot not.
  const MouseConfig before = config_;
  Mouse(*menu, QEvent::MouseMove, Row(*menu, kRowShortcuts));
  Settle(menu);
  QPointer<CSubMenuDlg> sub = menu->subMenu();
  ASSERT_FALSE(sub.isNull());
  for (int item = 1; item <= 10; ++item) EXPECT_EQ(sub->ItemAvailable(item), item > 5) << item;
  Mouse(*sub, QEvent::MouseMove, Item(*sub, 2));
  Settle(sub);
  shot = shotOf(*sub, sub->width(), sub->menuHeight());
  EXPECT_TRUE(IsGrey(RowTextOf(shot, sub->rowHeight(), 2))) << RowTextOf(shot, sub->rowHeight(), 2).peak;
  EXPECT_TRUE(IsWhite(RowTextOf(shot, sub->rowHeight(), 7))) << RowTextOf(shot, sub->rowHeight(), 7).peak;
  const QImage normal =
      LoadSkinImage(layout_->File(files::kSubMenuNormal)).convertToFormat(QImage::Format_RGB32);
  const QPoint inPaste(1, sub->rowHeight() + 1);
  EXPECT_EQ(shot.pixel(inPaste), normal.pixel(inPaste)) << "a grey item is never drawn hot";

  Click(*sub, Item(*sub, 2));
  Settle(nullptr);
  EXPECT_EQ(config_, before);
  EXPECT_FALSE(menu.isNull());
  EXPECT_EQ(repaints_, 0);
  Click(*sub, Item(*sub, 7));
  EXPECT_EQ(config_.buttonCodes[1], 37);
}

}  // namespace
}  // namespace velmora::skin
