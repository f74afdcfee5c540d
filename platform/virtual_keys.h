// Windows virtual-key codes: the key numbering of the input sink, the key
// capture and the macro records (Macro.dat stores them as they are, so that
// files move between this driver and the Windows one). The codes the program
// names; the key-name and key-symbol tables hold the rest.
#pragma once

#include <cstdint>

namespace velmora {

inline constexpr uint8_t kVkReturn = 0x0D;
inline constexpr uint8_t kVkControl = 0x11;
inline constexpr uint8_t kVkMenu = 0x12;  // Alt
inline constexpr uint8_t kVkPause = 0x13;
inline constexpr uint8_t kVkEscape = 0x1B;
inline constexpr uint8_t kVkPrintScreen = 0x2C;
inline constexpr uint8_t kVkDigit0 = 0x30;
inline constexpr uint8_t kVkKeyA = 0x41;
inline constexpr uint8_t kVkKeyC = 0x43;
inline constexpr uint8_t kVkKeyV = 0x56;
inline constexpr uint8_t kVkKeyZ = 0x5A;
inline constexpr uint8_t kVkLeftWindows = 0x5B;
inline constexpr uint8_t kVkNumpad0 = 0x60;
inline constexpr uint8_t kVkF1 = 0x70;
inline constexpr uint8_t kVkF4 = 0x73;
inline constexpr uint8_t kVkF10 = 0x79;
inline constexpr uint8_t kVkLeftControl = 0xA2;
inline constexpr uint8_t kVkVolumeMute = 0xAD;

}  // namespace velmora
