// The scan codes the keyboard sends for Windows virtual keys (US layout), as Windows'
// MapVirtualKey(MAPVK_VK_TO_VSC) gives them: the scan code's low byte, without the E0 prefix of extended
// keys. Synthetic key events carry both, so that macros recorded on Windows play the same keys.
#pragma once

#include <cstdint>

#include "platform/virtual_keys.h"

namespace velmora {

// The scan code of a virtual key; 0 for keys without one (mouse buttons,
// unassigned codes).
uint8_t VirtualKeyToScanCode(uint8_t virtualKey);

}  // namespace velmora
