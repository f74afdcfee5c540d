/*
 * Checks the text made from recorded macro events: key codes become names, events become marked
 * lines, and delays become indented millisecond lines. The last test joins these through
 * FormatEventLines, called once per event index as a caller listing a whole macro would.
 */
#include "macros/key_names.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

TEST(KeyName, NamesEveryCode) {
  const struct {
    // Held as int so that a failure message prints the code as a number; a uint8_t would be
    // streamed as a character.
    int key;
    const char* name;
  } cases[] = {
      {65, "A"},         {90, "Z"},          {48, "0"},           {57, "9"},       {8, "BACK"},
      {18, "MENU"},      {31, "MODECHANGE"}, {32, "SPACE"},       {47, "HELP"},    {91, "LWIN"},
      {95, "SLEEP"},     {96, "NUMPAD0"},    {105, "NUMPAD9"},    {111, "DIVIDE"}, {112, "F1"},
      {135, "F24"},      {144, "NUMLOCK"},   {145, "SCROLL"},     {160, "LSHIFT"}, {164, "LMENU"},
      {165, "RMENU"},    {186, ";:"},        {192, "`~"},         {220, "\\|"},    {222, " ' "},
      {240, "Left_Key"}, {241, "Right_Key"}, {242, "Middle_Key"},
  };
  for (const auto& c : cases) EXPECT_EQ(KeyName(static_cast<uint8_t>(c.key)), c.name) << c.key;
  // Several of these sit right beside named codes, such as 58 after "9" and 64 before "A", so a
  // range check off by one fails here.
  for (int key : {0, 7, 10, 22, 26, 58, 64, 94, 136, 143, 146, 166, 185, 193, 218, 223, 239, 243, 255}) {
    EXPECT_EQ(KeyName(static_cast<uint8_t>(key)), "不可录制") << key;
  }
}

TEST(EventLines, MarksAndWaits) {
  EXPECT_EQ(EventLine({65, 1}), "[↓]A");
  EXPECT_EQ(EventLine({48, 2}), "[↑]0");
  EXPECT_EQ(EventLine({160, 2}), "[↑]LSHIFT");
  EXPECT_EQ(EventLine({240, 1}), "[↓]Left_Key");
  EXPECT_EQ(EventLine({7, 1}), "[↓]不可录制");
  // Action 0 is neither press (1) nor release (2), so the name stands without a mark.
  EXPECT_EQ(EventLine({65, 0}), "A");
  EXPECT_EQ(WaitLine(0), "    0ms");
  EXPECT_EQ(WaitLine(65535), "    65535ms");
}

TEST(EventLines, ThreeEventsGiveFiveLines) {
  MacroRecord r;
  r.eventCount = 3;
  r.events[0] = {162, 1};
  r.events[1] = {67, 1};
  r.events[2] = {67, 2};
  r.delayAfter = {};
  r.delayAfter[0] = 30;
  r.delayAfter[1] = 5;
  r.delayAfter[2] = 999;  // after the last event: played, never shown
  std::vector<std::string> lines;
  for (std::size_t k = 0; k < r.eventCount; ++k) {
    for (auto& line : FormatEventLines(r, k)) lines.push_back(line);
  }
  EXPECT_EQ(lines, (std::vector<std::string>{"[↓]LCONTROL", "    30ms", "[↓]C", "    5ms", "[↑]C"}));
  // Index 255 is past the three events, and must give no lines.
  EXPECT_TRUE(FormatEventLines(r, 255).empty());
}

}  // namespace
}  // namespace velmora
