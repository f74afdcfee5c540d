// The driver's one logging facility, free of Qt and of operating-system
// headers so that the core libraries can log.
//
// Every message belongs to one category (the module that writes it) and one
// level. The process installs one LogSink at start-up (the application routes
// it into Qt's logging categories velmora.device, velmora.config, ...); until
// then, and in a process that installs none, messages at Info and above go to
// standard error and Debug messages are dropped.
//
// Thread contract: Log(), Enabled() and HexBytes() may be called from any
// thread at any time. SetLogSink() is called on the main thread before the
// worker threads start and after they have ended; the sink must then outlive
// every call, and its Write() must be safe to call from several threads.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace velmora {

enum class LogCategory { Device, Config, Actions, Macros, Ui, Platform };
enum class LogLevel { Debug, Info, Warning };

// "device", "config", ...: the category's name after "velmora.".
std::string_view CategoryName(LogCategory category);

class LogSink {
 public:
  virtual ~LogSink() = default;
  // Whether a message of this category and level would be written; callers
  // ask before composing costly texts (hex dumps).
  virtual bool Enabled(LogCategory category, LogLevel level) const = 0;
  virtual void Write(LogCategory category, LogLevel level, std::string_view message) = 0;
};

// Installs the process's sink; nullptr returns to the standard-error default.
void SetLogSink(LogSink* sink);

bool LogEnabled(LogCategory category, LogLevel level);
void Log(LogCategory category, LogLevel level, std::string_view message);

inline void LogDebug(LogCategory category, std::string_view message) {
  Log(category, LogLevel::Debug, message);
}
inline void LogInfo(LogCategory category, std::string_view message) {
  Log(category, LogLevel::Info, message);
}
inline void LogWarning(LogCategory category, std::string_view message) {
  Log(category, LogLevel::Warning, message);
}

// Bytes as two-digit upper-case hex separated by single spaces ("07 10 01"),
// the form velmora-sim prints reports in.
std::string HexBytes(std::span<const std::uint8_t> bytes);

}  // namespace velmora
