// The resolution controls, the left-click rule, the menu arithmetic and the
// bounded marker indexes, as tables of configurations.
#include "skin/dpi_controls.h"

#include <gtest/gtest.h>

namespace velmora::skin {
namespace {

// Builds a state from the on/off boxes and the current level, an index from 0 to 3. The two are
// not checked against each other, so a row can make a level current that is off.
ConfigState Levels(std::array<bool, 4> on, int32_t current) {
  ConfigState s;
  s.config.dpiEnabled = on;
  s.config.dpiLevel = current;
  return s;
}

struct ToggleCase {
  // Becomes part of the test's name through the lambda at the end, so it must be unique and made
  // of letters and digits.
  const char* name;
  std::array<bool, 4> on;
  int32_t current;
  int level;
  std::array<bool, 4> onAfter;
  int32_t currentAfter;
};

class ToggleTest : public ::testing::TestWithParam<ToggleCase> {};

TEST_P(ToggleTest, MovesOrKeepsTheCurrentLevel) {
  const ToggleCase& c = GetParam();
  ConfigState s = Levels(c.on, c.current);
  ToggleLevelEnable(s, c.level);
  EXPECT_EQ(s.config.dpiEnabled, c.onAfter);
  EXPECT_EQ(s.config.dpiLevel, c.currentAfter);
}

// Switching the current level off moves on to the next level that is on, wrapping at the end: with
// 0 and 2 on and 2 current, level 3 is off, so 0 becomes current. If no other level is on, nothing
// changes. Switching any other level leaves the current one alone, and an index outside 0 to 3 is
// ignored.
INSTANTIATE_TEST_SUITE_P(
    Cases, ToggleTest,
    ::testing::Values(
        ToggleCase{"OffLevelSwitchesOn", {true, false, false, false}, 0, 2, {true, false, true, false}, 0},
        ToggleCase{
            "CurrentOffWrapsToNextOn", {true, false, true, false}, 2, 2, {true, false, false, false}, 0},
        ToggleCase{"CurrentOffMovesUp", {true, true, true, true}, 1, 1, {true, false, true, true}, 2},
        ToggleCase{"LastOnLevelStays", {false, true, false, false}, 1, 1, {false, true, false, false}, 1},
        ToggleCase{"NotCurrentOnlyItsBox", {true, true, false, false}, 0, 1, {true, false, false, false}, 0},
        // The current level off in a file: the rule only guards the current
        // level, so the last other level on may go.
        ToggleCase{"CurrentAlreadyOff", {false, true, false, false}, 0, 1, {false, false, false, false}, 0},
        ToggleCase{"LevelOutsideTable", {true, true, true, true}, 0, 4, {true, true, true, true}, 0},
        ToggleCase{"NegativeLevel", {true, true, true, true}, 0, -1, {true, true, true, true}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SelectLevelTest, OnlyLevelsThatAreOn) {
  ConfigState s = Levels({true, false, true, false}, 0);
  SelectLevel(s, 1);
  // Level 1 is off, so the request is ignored and 0 stays current.
  EXPECT_EQ(s.config.dpiLevel, 0);
  SelectLevel(s, 2);
  EXPECT_EQ(s.config.dpiLevel, 2);
  SelectLevel(s, 4);
  SelectLevel(s, -1);
  EXPECT_EQ(s.config.dpiLevel, 2);
}

TEST(SetLevelStepTest, SetsStepAndKnob) {
  ConfigState s;
  SetLevelStep(s, 1, 2);  // the press on main button 52
  EXPECT_EQ(s.config.dpiSteps[1], 2);
  // The expected stops fit five per level counted from 45: level 1, step 2 is 45 + 5 + 2 = 52.
  EXPECT_EQ(s.sliderStops[1], 52);
  EXPECT_EQ(MainPageMarkers(s).knobs[1], 52);

  // The next three calls each have one index out of range: steps run from 0 to 4 and so do not
  // include 5, and levels end at 3. Neither the config nor the knob positions may change.
  const ConfigState before = s;
  SetLevelStep(s, 1, 5);
  SetLevelStep(s, 4, 0);
  SetLevelStep(s, 0, -1);
  EXPECT_EQ(s.config, before.config);
  EXPECT_EQ(s.sliderStops, before.sliderStops);
}

// Fills buttons 1 to 6, stored at indexes 0 to 5. Code 1 is the left click; the one put at index 6
// would hide a missing left click from code that looked past the sixth button.
MouseConfig Codes(std::array<int32_t, 6> codes) {
  MouseConfig c;
  for (std::size_t i = 0; i < codes.size(); ++i) c.buttonCodes[i] = codes[i];
  c.buttonCodes[6] = 1;  // K7..K10 are no mouse buttons and never count
  return c;
}

TEST(LeftClickTest, WarningWhenTheOtherFiveLackIt) {
  struct Case {
    std::array<int32_t, 6> codes;
    // Entry b - 1 tells whether button b holds or would leave the last left click. With K1 alone
    // on code 1 only button 1 warns; with K1 and K3 both on it none does; with no left click at
    // all every button warns.
    std::array<bool, 6> warns;  // for buttons 1..6
  };
  const Case cases[] = {
      {{1, 2, 3, 5, 4, 6}, {true, false, false, false, false, false}},
      {{1, 2, 1, 5, 4, 6}, {false, false, false, false, false, false}},
      {{2, 2, 3, 5, 4, 6}, {true, true, true, true, true, true}},
      {{0, 0, 0, 0, 0, 1}, {false, false, false, false, false, true}},
  };
  for (const Case& c : cases) {
    for (int b = 1; b <= 6; ++b)
      EXPECT_EQ(NeedsLeftClickWarning(Codes(c.codes), b), c.warns[static_cast<std::size_t>(b - 1)])
          << "button " << b << " with K1=" << c.codes[0];
  }
}

// After an assignment one of the six buttons must still have code 1. Giving K1 code 2 in {1, 2, 3,
// 5, 4, 6} removes the last one, so K2 becomes 1 and 2 is returned. Button 6 has no next button:
// it takes the left click itself, and the code asked for is lost.
TEST(LeftClickTest, GuaranteeMovesToNextButtonOrStaysOnSix) {
  struct Case {
    std::array<int32_t, 6> codes;
    int button;
    int32_t code;
    std::array<int32_t, 6> after;
    int movedTo;  // the button the guarantee gave the left click, 0 none
  };
  const Case cases[] = {
      {{1, 2, 3, 5, 4, 6}, 2, 3, {1, 3, 3, 5, 4, 6}, 0},
      {{1, 2, 3, 5, 4, 6}, 1, 2, {2, 1, 3, 5, 4, 6}, 2},
      {{2, 2, 3, 5, 4, 1}, 6, 2, {2, 2, 3, 5, 4, 1}, 6},
      {{1, 2, 3, 5, 4, 6}, 4, 1, {1, 2, 3, 1, 4, 6}, 0},
      {{1, 2, 3, 5, 4, 6}, 5, 42, {1, 2, 3, 5, 42, 6}, 0},
      {{2, 2, 3, 5, 1, 6}, 5, 34, {2, 2, 3, 5, 34, 1}, 6},
      {{2, 2, 3, 5, 4, 6}, 3, 7, {2, 2, 7, 1, 4, 6}, 4},
  };
  for (const Case& c : cases) {
    MouseConfig config = Codes(c.codes);
    EXPECT_EQ(AssignFunction(config, c.button, c.code), c.movedTo) << "button " << c.button;
    for (std::size_t i = 0; i < 6; ++i)
      EXPECT_EQ(config.buttonCodes[i], c.after[i]) << "button " << c.button << ", K" << i + 1;
    EXPECT_EQ(config.buttonCodes[6], 1);
  }
  MouseConfig config = Codes({1, 2, 3, 5, 4, 6});
  // Buttons outside 1 to 6 are refused with 0, the same result as an assignment that moved
  // nothing, so the config is compared as well.
  EXPECT_EQ(AssignFunction(config, 7, 9), 0);
  EXPECT_EQ(AssignFunction(config, 0, 9), 0);
  EXPECT_EQ(config, Codes({1, 2, 3, 5, 4, 6}));
}

TEST(MenuArithmeticTest, SubMenusByRow) {
  struct Case {
    int row;
    int macroNum;
    int count;
    int32_t firstCode;
    int32_t lastCode;
    // For rows 8 to 10 the expected value is the row minus the item count: 9 - 3 = 6, and 40
    // macros are capped at 12 items, giving 9 - 12 = -3. Row 7 expects -1 with its 9 items, one
    // more than that rule gives.
    int topRows;
  };
  const Case cases[] = {
      {7, 3, 9, 11, 19, -1}, {8, 3, 6, 21, 26, 2},   {9, 3, 3, 41, 43, 6},
      {9, 0, 0, 41, 40, 9},  {10, 3, 10, 31, 40, 0}, {9, 40, 12, 41, 52, -3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "row " << c.row << ", " << c.macroNum << " macros");
    EXPECT_EQ(SubMenuItemCount(c.row, c.macroNum), c.count);
    EXPECT_EQ(SubMenuCode(c.row, 1), c.firstCode);
    // An empty submenu asks for item 0, whose code is one below the first: 40 for row 9.
    EXPECT_EQ(SubMenuCode(c.row, c.count), c.lastCode);
    EXPECT_EQ(SubMenuTopRows(c.row, c.macroNum), c.topRows);
  }
  // Row 6 opens no submenu, and a negative macro count is treated as none.
  EXPECT_EQ(SubMenuItemCount(6, 3), 0);
  EXPECT_EQ(SubMenuItemCount(9, -2), 0);
}

TEST(MenuArithmeticTest, RowBands) {
  // Rows 20 high, 100 wide; right and bottom exclusive.
  EXPECT_EQ(RowAt(0, 0, 100, 20, 12), 1);
  EXPECT_EQ(RowAt(99, 19, 100, 20, 12), 1);
  // Rows count from 1: y 19 is still row 1, y 20 begins row 2, and y 240 would be row 13 of 12.
  EXPECT_EQ(RowAt(50, 20, 100, 20, 12), 2);
  EXPECT_EQ(RowAt(50, 200, 100, 20, 12), 11);  // the window's last pixel line
  EXPECT_EQ(RowAt(50, 240, 100, 20, 12), kNoRow);
  EXPECT_EQ(RowAt(100, 5, 100, 20, 12), kNoRow);
  EXPECT_EQ(RowAt(-1, 5, 100, 20, 12), kNoRow);
  EXPECT_EQ(RowAt(5, -1, 100, 20, 12), kNoRow);
  EXPECT_EQ(RowAt(5, 5, 100, 0, 12), kNoRow);  // a mask lower than ten rows
}

TEST(MarkersTest, StayInsideTheirTables) {
  ConfigState s;
  // Out-of-range values must still end on an existing marker: level 7 is held to 3, giving 65 + 3
  // = 68, and -5 is held to 0, giving 65.
  s.config.dpiLevel = 7;
  s.config.wheelStatus = -3;
  s.config.dpiEnabled = {true, false, true, false};
  s.sliderStops = {45, 55, 59, 70};  // 55 lies in level 2's row, 70 past the slider
  const MainMarkers m = MainPageMarkers(s);
  EXPECT_EQ(m.currentLevel, 68);  // level 3, as apply sends it
  EXPECT_EQ(m.knobs[0], 45);
  // A stop outside the level's own row gives no knob at all instead of being moved to the nearest
  // stop.
  EXPECT_FALSE(m.knobs[1].has_value());
  EXPECT_EQ(m.knobs[2], 59);
  EXPECT_FALSE(m.knobs[3].has_value());
  EXPECT_EQ(m.levelOn, (std::array<bool, 4>{true, false, true, false}));
  EXPECT_EQ(m.wheel, 33);
  s.config.dpiLevel = -5;
  s.config.wheelStatus = 0;
  EXPECT_EQ(MainPageMarkers(s).currentLevel, 65);
  EXPECT_EQ(MainPageMarkers(s).wheel, 32);

  // The values sit on and just past the limits: light modes run from 0 to 3, clicks from 1 to 6.
  for (int v : {-1, 0, 3, 4, 255}) {
    EXPECT_EQ(LightModeMarker(v).has_value(), v >= 0 && v <= 3) << v;
    EXPECT_EQ(ClickMarker(v).has_value(), v >= 1 && v <= 6) << v;
  }
  EXPECT_EQ(ClickMarker(6), 74);
  for (int v : {0, 7, 8, 10, 11, 255}) EXPECT_EQ(PointerSpeedMarker(v).has_value(), v >= 8 && v <= 10) << v;
}

}  // namespace
}  // namespace velmora::skin
