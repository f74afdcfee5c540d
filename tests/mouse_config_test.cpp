/*
 * Pins the lookups that turn a button's function code into the mouse's device code or an action on
 * the computer, then the mappings, limits and defaults of the configuration. The functions are
 * called directly with literal values, and values just outside a range are tried beside its ends.
 */
#include "config/mouse_config.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

TEST(FunctionCodes, DeviceCodesFollowTheTable) {
  const struct {
    int32_t code;
    // Empty means that the code has no entry, which is different from 0, the valid result for code
    // 0.
    std::optional<int> device;
  } cases[] = {
      {0, 0},
      {1, 1},
      {5, 5},
      {6, 31},
      {7, std::nullopt},
      {10, std::nullopt},
      {11, 7},
      {16, 12},
      {17, 31},
      {18, 31},
      {19, 31},
      {20, std::nullopt},
      {21, 13},
      {25, 17},
      {26, 31},
      {27, 31},
      {30, 31},
      {31, 31},
      {40, 31},
      {41, 31},
      {52, 31},
      {53, std::nullopt},
      {-1, std::nullopt},
      {1000, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(DeviceCode(c.code), c.device) << c.code;
}

TEST(FunctionCodes, ActionsOnTheComputer) {
  EXPECT_EQ(DpiActionOf(6), kDpiCycle);
  EXPECT_EQ(DpiActionOf(17), kDpiUp);
  EXPECT_EQ(DpiActionOf(18), kDpiDown);
  // 19 gives no resolution action, although the device table above has the same 31 for it as for
  // 17 and 18.
  EXPECT_EQ(DpiActionOf(19), kDpiNone);
  EXPECT_EQ(PcActionOf(26), PcAction::kMute);
  EXPECT_EQ(PcActionOf(35), PcAction::kCloseWindow);
  EXPECT_EQ(PcActionOf(40), PcAction::kNextSlot);
  EXPECT_EQ(PcActionOf(52), PcAction::kMacro);
  // Codes 27..30 are PC-side in the mouse but do nothing on the computer.
  for (int32_t code : {27, 28, 29, 30, 1, 11, 53}) EXPECT_EQ(PcActionOf(code), PcAction::kNone) << code;
}

TEST(FunctionCodes, OnlyMuteTheShortcutsAndMacrosNeedSyntheticInput) {
  // The codes whose function is lost where synthetic input cannot reach the
  // desktop; resolution, LED, programs, lock and next slot work without it.
  for (int32_t code = -1; code <= 60; ++code) {
    const bool expected = code == 26 || (code >= 31 && code <= 35) || (code >= 41 && code <= 52);
    EXPECT_EQ(UsesSyntheticInput(PcActionOf(code)), expected) << code;
  }
}

TEST(FunctionCodes, MacroIndexNeedsAMacroInUse) {
  EXPECT_EQ(MacroIndexOf(41, 1), 0);
  EXPECT_EQ(MacroIndexOf(43, 3), 2);
  // Code 41 is index 0, so 43 is index 2 and needs three macros; with two it has none.
  EXPECT_EQ(MacroIndexOf(43, 2), std::nullopt);
  EXPECT_EQ(MacroIndexOf(40, 12), std::nullopt);
  // A large count does not stretch the range, which ends at 52.
  EXPECT_EQ(MacroIndexOf(53, 99), std::nullopt);
}

TEST(ConfigModel, MappingsAndLevelBounds) {
  EXPECT_EQ(StepToResolution(0), 3200);
  EXPECT_EQ(StepToResolution(1), 1200);
  EXPECT_EQ(StepToResolution(4), 2400);
  // 5 is outside steps 0 to 4 and falls back to 1200.
  EXPECT_EQ(StepToResolution(5), 1200);
  EXPECT_EQ(SystemPointerSpeed(8), 7);
  EXPECT_EQ(SystemPointerSpeed(9), 9);
  EXPECT_EQ(SystemPointerSpeed(0), 0);
  EXPECT_EQ(LevelIndex(-5), 0);
  EXPECT_EQ(LevelIndex(2), 2);
  EXPECT_EQ(LevelIndex(7), 3);
  EXPECT_EQ(MouseButtonIndex(4), 5);
  EXPECT_EQ(MouseButtonIndex(5), 4);
  EXPECT_EQ(MouseButtonIndex(7), 0);
}

TEST(ConfigModel, DefaultsKeepExtraKeysMacroModeAndPointerSpeed) {
  MouseConfig config;
  // The last four codes differ from each other, so a shifted or overwritten one is noticed.
  config.buttonCodes = {9, 9, 9, 9, 9, 9, 70, 80, 90, 100};
  config.macroMode = 1;
  config.pointerSpeed = 8;
  config.dpiLevel = 3;
  config.ledStatus = 2;
  SetDefaultConfiguration(config);
  const std::array<int32_t, 10> codes = {1, 2, 3, 5, 4, 6, 70, 80, 90, 100};
  EXPECT_EQ(config.buttonCodes, codes);
  // As resolutions these are 1200, 1600, 2400 and 3200: step 0 is the highest.
  EXPECT_EQ(config.dpiSteps, (std::array<uint8_t, 4>{1, 2, 4, 0}));
  EXPECT_EQ(config.dpiEnabled, (std::array<bool, 4>{true, true, true, true}));
  EXPECT_EQ(config.dpiLevel, 0);
  EXPECT_EQ(config.ledStatus, 0);
  EXPECT_EQ(config.macroMode, 1);
  EXPECT_EQ(config.pointerSpeed, 8);
}

}  // namespace
}  // namespace velmora
