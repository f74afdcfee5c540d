/*
 * Runs ChooseInputBinding over a table of values for three environment variables and compares the
 * binding, the reason text and the ignored override it returns. The values are passed as
 * arguments, so no row depends on the session the tests run in. A recognised override decides
 * alone; without one, a non-empty WAYLAND_DISPLAY or a session type of wayland gives uinput, and
 * the remaining rows give XTest.
 */
#include "platform/linux/input_binding_choice.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

struct ChoiceCase {
  // Null stands for an unset variable and "" for one set to nothing; the rows cover both because
  // they reach the function as different pointers.
  const char* velmoraInput;
  const char* waylandDisplay;
  const char* sessionType;
  InputBinding binding;
  const char* reason;
  // The rejected override exactly as it was given: "UINPUT" comes back unchanged, since matching
  // is case-sensitive. An empty override counts as none, so it leaves this empty too.
  const char* ignored;
};

constexpr ChoiceCase kCases[] = {
    {nullptr, nullptr, nullptr, InputBinding::kXTest, "X11 session", ""},
    {nullptr, nullptr, "x11", InputBinding::kXTest, "X11 session", ""},
    {nullptr, "", "tty", InputBinding::kXTest, "X11 session", ""},
    {nullptr, "wayland-0", nullptr, InputBinding::kUinput, "Wayland session (WAYLAND_DISPLAY=wayland-0)", ""},
    {nullptr, nullptr, "wayland", InputBinding::kUinput, "Wayland session (XDG_SESSION_TYPE=wayland)", ""},
    {nullptr, "", "wayland", InputBinding::kUinput, "Wayland session (XDG_SESSION_TYPE=wayland)", ""},
    // The override wins both ways.
    {"xtest", "wayland-0", "wayland", InputBinding::kXTest, "VELMORA_INPUT=xtest", ""},
    {"uinput", nullptr, "x11", InputBinding::kUinput, "VELMORA_INPUT=uinput", ""},
    // A value it does not know is ignored, and said so.
    {"UINPUT", nullptr, nullptr, InputBinding::kXTest, "X11 session", "UINPUT"},
    {"evdev", "wayland-1", nullptr, InputBinding::kUinput, "Wayland session (WAYLAND_DISPLAY=wayland-1)",
     "evdev"},
    {"", "wayland-1", nullptr, InputBinding::kUinput, "Wayland session (WAYLAND_DISPLAY=wayland-1)", ""},
};

TEST(InputBindingChoice, WaylandTakesUinputX11TakesXTestTheVariableOverrides) {
  for (const ChoiceCase& c : kCases) {
    SCOPED_TRACE(testing::Message() << "VELMORA_INPUT=" << (c.velmoraInput ? c.velmoraInput : "(unset)")
                                    << " WAYLAND_DISPLAY="
                                    << (c.waylandDisplay ? c.waylandDisplay : "(unset)")
                                    << " XDG_SESSION_TYPE=" << (c.sessionType ? c.sessionType : "(unset)"));
    const InputBindingChoice choice = ChooseInputBinding(c.velmoraInput, c.waylandDisplay, c.sessionType);
    EXPECT_EQ(choice.binding, c.binding);
    EXPECT_EQ(choice.reason, c.reason);
    EXPECT_EQ(choice.ignoredOverride, c.ignored);
  }
}

}  // namespace
}  // namespace velmora
