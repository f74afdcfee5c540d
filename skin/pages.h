// The window's three pages, by the number currentPage holds.
#pragma once

namespace velmora::skin {

inline constexpr int kPageMain = 0;
inline constexpr int kPageAdvanced = 1;
inline constexpr int kPageColor = 2;
inline constexpr int kPageCount = 3;

}  // namespace velmora::skin
