// Windows virtual-key codes as X keysyms. Macro data and the button functions
// name keys by their Windows virtual-key code; on X the same key is found
// through its keysym, whose keycode depends on the server's keymap.
#pragma once

#include <cstdint>

typedef struct _XDisplay Display;

namespace velmora {

// The keysym of the key that `virtualKey` names on a US layout, the symbol of
// its first level (XK_a for 'A', XK_semicolon for the OEM_1 key). With
// `extended` the generic Ctrl and Alt give the right-hand key and Return the
// keypad Enter, as the extended flag does on Windows; the flag changes
// nothing else. Left and right modifiers stay apart (0xA0 Shift_L, 0xA1
// Shift_R, ...); the generic Shift, Ctrl and Alt give the left one. 0
// (NoSymbol) for a code that names no key here.
unsigned long KeysymForVirtualKey(uint8_t virtualKey, bool extended);

// Whether the server numbers keys as evdev code + 8 (Xorg with libinput or
// evdev, Xvfb, Xwayland), so that a keycode names a physical key whatever
// the layout: a few keys checked by their XKB names.
bool UsesEvdevKeycodes(Display* display);

}  // namespace velmora
