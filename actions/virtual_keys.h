// Windows virtual-key codes and the scan codes the keyboard sends for them
// (US layout), as Windows' MapVirtualKey(MAPVK_VK_TO_VSC) gives them: the
// scan code's low byte, without the E0 prefix of extended keys. Synthetic key
// events carry both, so that macros recorded on Windows play the same keys.
#pragma once

#include <cstdint>

namespace velmora {

inline constexpr uint8_t kVkPause = 0x13;
inline constexpr uint8_t kVkControl = 0x11;
inline constexpr uint8_t kVkMenu = 0x12;  // Alt
inline constexpr uint8_t kVkPrintScreen = 0x2C;
inline constexpr uint8_t kVkLeftWindows = 0x5B;
inline constexpr uint8_t kVkKeyA = 0x41;
inline constexpr uint8_t kVkKeyC = 0x43;
inline constexpr uint8_t kVkKeyV = 0x56;
inline constexpr uint8_t kVkKeyZ = 0x5A;
inline constexpr uint8_t kVkF4 = 0x73;
inline constexpr uint8_t kVkVolumeMute = 0xAD;

// The scan code of a virtual key; 0 for keys without one (mouse buttons,
// unassigned codes).
uint8_t VirtualKeyToScanCode(uint8_t virtualKey);

}  // namespace velmora
