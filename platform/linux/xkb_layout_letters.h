// Keyboard layouts compiled with libxkbcommon from the xkeyboard-config
// rules, for the desktops that name their layout instead of handing out a
// keymap (sway's IPC, GNOME's and KDE's settings): which letters the keys
// type. Pure apart from reading xkeyboard-config's files; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/keyboard_layout.h"

struct xkb_keymap;

namespace velmora {

// A layout as xkeyboard-config names it: "fr" and "azerty".
struct XkbLayoutName {
  std::string layout;
  std::string variant;  // empty for the layout's default

  bool operator==(const XkbLayoutName&) const = default;
};

// "fr", "fr+azerty" (GNOME's input sources) or "fr(azerty)" (the XKB
// notation); surrounding blanks ignored.
XkbLayoutName ParseXkbLayoutName(std::string_view text);

// "fr(azerty)", or "fr" without a variant.
std::string ToString(const XkbLayoutName& name);

// The letters layout `layoutIndex` of the keymap types (keycodes are evdev
// codes + 8, as in every keymap of the evdev rules). A key with fewer
// layouts wraps, as XKB does.
KeyLetters KeyLettersOfKeymap(xkb_keymap* keymap, uint32_t layoutIndex);

// The layout compiled from the evdev rules; nullopt when xkeyboard-config
// does not know it (or is not installed).
std::optional<KeyboardLayout> CompileXkbLayout(const XkbLayoutName& name);

// The layout whose xkeyboard-config description is `description`
// ("French (AZERTY)"): what a keymap calls its groups, and so what
// compositors report as the active layout. nullopt for none.
std::optional<XkbLayoutName> XkbLayoutOfDescription(std::string_view description);

}  // namespace velmora
