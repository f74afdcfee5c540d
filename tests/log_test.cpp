/*
 * Checks how log messages are routed: an installed sink's Enabled decides what reaches Write, and
 * without a sink the text goes to standard error. The sink pointer is shared by the whole program,
 * so the test that installs a local sink resets it to null before that object is destroyed, and
 * the stderr test relies on finding none. HexBytes is checked separately.
 */
#include "platform/log.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace velmora {
namespace {

TEST(HexBytes, TwoUpperCaseDigitsSeparatedBySpaces) {
  const std::array<std::uint8_t, 4> report{0x07, 0x10, 0xAB, 0x00};
  EXPECT_EQ(HexBytes(report), "07 10 AB 00");
  EXPECT_EQ(HexBytes({}), "");
}

class CollectingSink final : public LogSink {
 public:
  // Debug passes for Device alone, so a Config debug line is dropped while a Config info line is
  // kept.
  bool Enabled(LogCategory category, LogLevel level) const override {
    return level != LogLevel::Debug || category == LogCategory::Device;
  }
  void Write(LogCategory category, LogLevel, std::string_view message) override {
    lines.push_back(std::string(CategoryName(category)) + ": " + std::string(message));
  }
  std::vector<std::string> lines;
};

TEST(Log, GoesToTheInstalledSinkOnlyWhereItIsEnabled) {
  CollectingSink sink;
  SetLogSink(&sink);
  LogDebug(LogCategory::Device, "07 10");
  LogDebug(LogCategory::Config, "not wanted");
  LogInfo(LogCategory::Config, "saved");
  EXPECT_TRUE(LogEnabled(LogCategory::Device, LogLevel::Debug));
  EXPECT_FALSE(LogEnabled(LogCategory::Macros, LogLevel::Debug));
  SetLogSink(nullptr);
  EXPECT_EQ(sink.lines, (std::vector<std::string>{"device: 07 10", "config: saved"}));
  EXPECT_FALSE(LogEnabled(LogCategory::Device, LogLevel::Debug));
}

TEST(Log, WithoutASinkInfoGoesToStandardErrorAndDebugNowhere) {
  testing::internal::CaptureStderr();
  LogDebug(LogCategory::Ui, "hidden");
  LogWarning(LogCategory::Platform, "cannot open /dev/uinput");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "velmora.platform: cannot open /dev/uinput\n");
}

}  // namespace
}  // namespace velmora
