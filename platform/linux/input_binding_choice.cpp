/*
 * Picks the binding for synthetic input by a fixed precedence and records the reason; only the
 * last function touches the process's environment.
 */
#include "platform/linux/input_binding_choice.h"

#include <cstdlib>
#include <string_view>

namespace velmora {

InputBindingChoice ChooseInputBinding(const char* velmoraInput, const char* waylandDisplay,
                                      const char* sessionType) {
  InputBindingChoice choice{InputBinding::kXTest, {}, {}};
  // A string_view must not be built from null, so unset becomes empty. The comparisons are exact:
  // "UInput" matches neither and ends up in ignoredOverride.
  const std::string_view override = velmoraInput != nullptr ? velmoraInput : "";
  if (override == "uinput") return {InputBinding::kUinput, "VELMORA_INPUT=uinput", {}};
  if (override == "xtest") return {InputBinding::kXTest, "VELMORA_INPUT=xtest", {}};
  choice.ignoredOverride = override;
  // Tested before the session type, so WAYLAND_DISPLAY=wayland-0 gives uinput even with
  // XDG_SESSION_TYPE=x11.
  if (waylandDisplay != nullptr && *waylandDisplay != '\0') {
    choice.binding = InputBinding::kUinput;
    choice.reason = std::string("Wayland session (WAYLAND_DISPLAY=") + waylandDisplay + ")";
  } else if (sessionType != nullptr && std::string_view(sessionType) == "wayland") {
    choice.binding = InputBinding::kUinput;
    choice.reason = "Wayland session (XDG_SESSION_TYPE=wayland)";
  } else {
    choice.reason = "X11 session";
  }
  return choice;
}

InputBindingChoice ChooseInputBindingFromEnvironment() {
  return ChooseInputBinding(std::getenv("VELMORA_INPUT"), std::getenv("WAYLAND_DISPLAY"),
                            std::getenv("XDG_SESSION_TYPE"));
}

}  // namespace velmora
