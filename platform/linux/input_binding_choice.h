// Which binding carries synthetic input in this run, from the session's
// environment: pure code over the variables, so the rules are tested as a
// table.
#pragma once

#include <string>

namespace velmora {

enum class InputBinding {
  kXTest,   // the X server's XTEST: no permission needed, reaches X clients
  kUinput,  // a kernel virtual device: reaches every client of a Wayland desktop
};

struct InputBindingChoice {
  InputBinding binding;
  // Why, for the log: "VELMORA_INPUT=uinput", "Wayland session
  // (WAYLAND_DISPLAY=wayland-0)", ...
  std::string reason;
  // A VELMORA_INPUT value that was not understood (and so ignored); empty
  // when there was none.
  std::string ignoredOverride;
};

// The variables' values, nullptr for unset ones. VELMORA_INPUT=uinput or
// xtest wins; then a Wayland session (WAYLAND_DISPLAY set and not empty, or
// XDG_SESSION_TYPE=wayland) takes uinput, anything else XTEST.
InputBindingChoice ChooseInputBinding(const char* velmoraInput, const char* waylandDisplay,
                                      const char* sessionType);

// The same from this process's environment.
InputBindingChoice ChooseInputBindingFromEnvironment();

}  // namespace velmora
