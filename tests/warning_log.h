// A log sink that keeps the warnings written to it, for tests of what the
// program says when something fails. Install it with SetLogSink for the
// part of the test that should be heard, and take it out again after.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/log.h"

namespace velmora::testing {

class WarningLog final : public LogSink {
 public:
  bool Enabled(LogCategory, LogLevel) const override { return true; }
  void Write(LogCategory, LogLevel level, std::string_view message) override {
    if (level == LogLevel::Warning) warnings.emplace_back(message);
    lines.emplace_back(message);
  }
  std::vector<std::string> warnings;
  // Every line, of every level.
  std::vector<std::string> lines;
};

}  // namespace velmora::testing
