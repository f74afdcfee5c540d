// The files that come with the installation: config.ini with its factory
// slots, and the default macro set.
#include <gtest/gtest.h>

#include <algorithm>

#include "config/config_store.h"
#include "macros/macro_store.h"
#include "tests/test_support.h"

namespace velmora {
namespace {

using testing::ReadFile;
using testing::SourcePath;

// Loads the shipped configuration and macro files from the source tree and checks their contents.
// The first slot is compared with the built-in default, the other slots with their factory
// sections and the permitted ranges. The macro table is written out again and compared byte for
// byte with its file, and its size also bounds the macro references in the slots.
MacroTable DefaultMacros() {
  MacroTable table;
  ReadMacroDocument(ini::Document::Load(SourcePath("skins/defMacro.dat")), table);
  return table;
}

TEST(ShippedConfig, SlotOneIsTheBuiltInDefault) {
  const ini::Document doc = ini::Document::Load(SourcePath("packaging/config.ini"));
  // The fallback is 5, so a missing key fails here instead of passing for slot 1.
  EXPECT_EQ(doc.Read("Init", "CurConfig", 5), "1");
  MouseConfig expected;
  SetDefaultConfiguration(expected);
  // The whole record is compared, so these two fields are pinned to 0 and 10 whatever the call
  // above leaves in them.
  expected.macroMode = 0;
  expected.pointerSpeed = 10;
  EXPECT_EQ(ReadSlotRecord(doc, "Config1"), expected);
}

TEST(ShippedConfig, FactorySlotsAreSoundAndUserSlotsStartAsThem) {
  const ini::Document doc = ini::Document::Load(SourcePath("packaging/config.ini"));
  const int macros = DefaultMacros().macroNum;
  for (int slot = 2; slot <= 5; ++slot) {
    SCOPED_TRACE(slot);
    ASSERT_TRUE(doc.Contains(SlotSection(slot, true), "DPI_SPEED"));
    const MouseConfig c = ReadSlotRecord(doc, SlotSection(slot, true));
    EXPECT_EQ(ReadSlotRecord(doc, SlotSection(slot)), c);
    // One past the last programmable button, as the end for the searches below; codes after it are
    // not checked.
    const auto first6 = c.buttonCodes.begin() + kProgrammableButtons;
    EXPECT_NE(std::find(c.buttonCodes.begin(), first6, kCodeLeftClick), first6) << "no left click";
    // Fatal checks, because the level is used as an index right after.
    ASSERT_GE(c.dpiLevel, 0);
    ASSERT_LT(c.dpiLevel, kDpiLevels);
    EXPECT_TRUE(c.dpiEnabled[static_cast<std::size_t>(c.dpiLevel)]);
    for (auto it = c.buttonCodes.begin(); it != first6; ++it) {
      EXPECT_TRUE(DeviceCode(*it).has_value()) << *it;
      if (PcActionOf(*it) == PcAction::kMacro) {
        EXPECT_TRUE(MacroIndexOf(*it, macros).has_value()) << *it;
      }
    }
    for (uint8_t step : c.dpiSteps) EXPECT_LT(step, kDpiStepsPerLevel);
    EXPECT_LE(c.ledStatus, 3);
    EXPECT_TRUE(c.pointerSpeed >= 8 && c.pointerSpeed <= 10);
    EXPECT_TRUE(c.macroMode == 0 || c.macroMode == 1);
  }
}

TEST(ShippedMacros, DefaultSetIsCanonicalAndBalanced) {
  const std::string bytes = ReadFile(SourcePath("skins/defMacro.dat"));
  const MacroTable table = DefaultMacros();
  ASSERT_GE(table.macroNum, 2);
  // The file is exactly what our writer makes of the table it holds.
  ini::Document rewritten;
  WriteMacroDocument(rewritten, table);
  EXPECT_EQ(rewritten.Serialize(), bytes);
  for (int i = 0; i < table.macroNum; ++i) {
    const MacroRecord& r = table.records[static_cast<std::size_t>(i)];
    EXPECT_FALSE(MacroName(r).empty());
    // Every key pressed is released again, so playing never leaves keys down.
    int held[256] = {};
    for (std::size_t k = 0; k < r.eventCount; ++k) {
      // Counts presses minus releases per key: press, press, release leaves 1 and fails.
      held[r.events[k].key] += r.events[k].action == kActionPress ? 1 : -1;
    }
    EXPECT_TRUE(std::all_of(std::begin(held), std::end(held), [](int h) { return h == 0; })) << i;
  }
}

}  // namespace
}  // namespace velmora
