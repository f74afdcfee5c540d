/*
 * Runs ParseDecimal over a table of texts: leading blanks are skipped, one sign may touch the
 * digits, reading stops at the first other character, text without a number gives 0 and values
 * past int32_t clamp to its limits.
 */
#include "config/decimal.h"

#include <gtest/gtest.h>

#include <limits>

namespace velmora {
namespace {

TEST(ParseDecimal, FollowsTheLenientRule) {
  const struct {
    const char* text;
    int32_t value;
  } cases[] = {
      {"", 0},
      {"abc", 0},
      {"12", 12},
      {"  \t42", 42},
      {"-7", -7},
      {"+9", 9},
      {"12ab3", 12},
      {"- 5", 0},
      {"007", 7},
      {" -0", 0},
      {"2147483647", std::numeric_limits<int32_t>::max()},
      {"99999999999", std::numeric_limits<int32_t>::max()},
      {"-2147483648", std::numeric_limits<int32_t>::min()},
      {"-99999999999", std::numeric_limits<int32_t>::min()},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseDecimal(c.text), c.value) << '"' << c.text << '"';
}

}  // namespace
}  // namespace velmora
