/*
 * Sends messages to the sink held in one atomic pointer, loaded once per call, or to standard
 * error while it is null; the hex formatting shares no state.
 */
#include "platform/log.h"

#include <atomic>
#include <cstdio>

namespace velmora {
namespace {

// Not owned: replacing the pointer deletes nothing.
std::atomic<LogSink*> g_sink{nullptr};

}  // namespace

std::string_view CategoryName(LogCategory category) {
  switch (category) {
    case LogCategory::Device: return "device";
    case LogCategory::Config: return "config";
    case LogCategory::Actions: return "actions";
    case LogCategory::Macros: return "macros";
    case LogCategory::Ui: return "ui";
    case LogCategory::Platform: return "platform";
  }
  return "unknown";
}

void SetLogSink(LogSink* sink) {
  // Pairs with the acquire loads, so a thread that sees the pointer also sees the sink's
  // construction.
  g_sink.store(sink, std::memory_order_release);
}

bool LogEnabled(LogCategory category, LogLevel level) {
  if (LogSink* sink = g_sink.load(std::memory_order_acquire)) return sink->Enabled(category, level);
  // Must match the Debug test in Log's fallback.
  return level != LogLevel::Debug;
}

void Log(LogCategory category, LogLevel level, std::string_view message) {
  if (LogSink* sink = g_sink.load(std::memory_order_acquire)) {
    if (sink->Enabled(category, level)) sink->Write(category, level, message);
    return;
  }
  if (level == LogLevel::Debug) return;
  // One fprintf per line, so that lines of different threads do not mix.
  const std::string_view name = CategoryName(category);
  // The precisions bound the reads, as a string_view need not end in a null.
  std::fprintf(stderr, "velmora.%.*s: %.*s\n", static_cast<int>(name.size()), name.data(),
               static_cast<int>(message.size()), message.data());
}

std::string HexBytes(std::span<const std::uint8_t> bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text;
  text.reserve(bytes.size() * 3);
  for (std::uint8_t byte : bytes) {
    if (!text.empty()) text += ' ';
    // High nibble first: 0x1F gives '1', then 'F'.
    text += kDigits[byte >> 4];
    text += kDigits[byte & 0x0F];
  }
  return text;
}

}  // namespace velmora
