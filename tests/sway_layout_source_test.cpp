// Which keyboard's layout sway's answer to GET_INPUTS gives (a shortened
// answer of sway 1.7); the source itself runs against sway in the booted
// kernel (compositor_layout_kernel_test).
#include "platform/linux/sway_layout_source.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

constexpr char kInputs[] = R"json([
  {"identifier": "0:0:Power_Button", "name": "Power Button", "type": "keyboard",
   "xkb_layout_names": ["English (US)"], "xkb_active_layout_index": 0, "xkb_active_layout_name": "English (US)"},
  {"identifier": "0:0:Velmora_virtual_input", "name": "Velmora virtual input", "type": "keyboard",
   "xkb_layout_names": ["English (US)", "French"], "xkb_active_layout_index": 1, "xkb_active_layout_name": "French"},
  {"identifier": "0:0:Velmora_virtual_input", "name": "Velmora virtual input", "type": "pointer"}
])json";

TEST(SwayLayoutSourceTest, TheDriversOwnKeyboardWinsElseTheFirstKeyboard) {
  EXPECT_EQ(SwayActiveLayoutDescription(kInputs, "Velmora virtual input"), "French");
  EXPECT_EQ(SwayActiveLayoutDescription(kInputs, "Other"), "English (US)");
  EXPECT_EQ(SwayActiveLayoutDescription(R"([{"name": "mouse", "type": "pointer"}])", "x"), "");
  EXPECT_EQ(SwayActiveLayoutDescription("[]", "x"), "");
  EXPECT_EQ(SwayActiveLayoutDescription(R"({"error": "x"})", "x"), std::nullopt);
  EXPECT_EQ(SwayActiveLayoutDescription("[{\"type\": \"keyb", "x"), std::nullopt);
}

}  // namespace
}  // namespace velmora
