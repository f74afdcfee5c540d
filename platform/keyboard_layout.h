// The keyboard layout in use on the desktop, as far as synthetic input and
// macro recording need it: which letter each key types. Windows numbers the
// letter keys by the letter they type in the layout in use, and Macro.dat
// and the button functions store those numbers, so a letter goes out as the
// key that types it here. The desktop's mechanisms that tell the layout
// (the X server's keymap, a compositor's IPC, a desktop's settings) are
// LayoutSources, chosen at run time.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>

namespace velmora {

// By the platform's own number of a key (an evdev code on Linux; keys above
// 255 type no letters): 'a'..'z' for a key that types that Latin letter
// unshifted, 0 for every other key.
using KeyLetters = std::array<char, 256>;

struct KeyboardLayout {
  std::string name;  // for the log: "fr(azerty)", "French (AZERTY)", ...
  KeyLetters letters{};
};

class LayoutSource {
 public:
  // Called on the source's own thread: keep it short, do no window work.
  using Callback = std::function<void(const KeyboardLayout&)>;

  virtual ~LayoutSource() = default;

  // How the source finds the layout, for the log ("the X server's keymap").
  virtual std::string mechanism() const = 0;

  // The layout in use now, on the caller's thread; nullopt when the source
  // cannot tell (its desktop does not run here, its answer names no layout
  // known to xkeyboard-config).
  virtual std::optional<KeyboardLayout> Read() = 0;

  // Starts following the desktop's changes (a layout switch, a new keymap):
  // each new layout is passed to onChange, from the source's own thread,
  // until the source is destroyed. false when changes cannot be followed,
  // and then onChange is never called. Call at most once.
  virtual bool Watch(Callback onChange) = 0;
};

}  // namespace velmora
