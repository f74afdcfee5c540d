// A log sink that keeps the warnings written to it, for tests of what the
// program says when something fails. Install it with SetLogSink for the
// part of the test that should be heard, and take it out again after.
#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/log.h"

namespace velmora::testing {

class WarningLog final : public LogSink {
 public:
  bool Enabled(LogCategory, LogLevel) const override { return true; }
  // Any thread: the driver's workers log too.
  void Write(LogCategory, LogLevel level, std::string_view message) override {
    const std::lock_guard lock(mutex_);
    if (level == LogLevel::Warning) warnings.emplace_back(message);
    lines_.emplace_back(message);
  }
  // Every line so far, of every level.
  std::vector<std::string> Lines() const {
    const std::lock_guard lock(mutex_);
    return lines_;
  }
  // Read once the threads that log have gone quiet (or are the test's own).
  std::vector<std::string> warnings;

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
};

}  // namespace velmora::testing
