/*
 * Routes log messages to the Qt logging category of their module, with the level turned into Qt's
 * message type. Enabled and Write use the same category lookup, so a caller's check and the output
 * follow the same filter rules.
 */
#include "app/qt_log_sink.h"

#include <QLoggingCategory>
#include <string>

namespace velmora {
namespace {

// Info is on by default; the Qt default for a category would be debug.
Q_LOGGING_CATEGORY(lcDevice, "velmora.device", QtInfoMsg)
Q_LOGGING_CATEGORY(lcConfig, "velmora.config", QtInfoMsg)
Q_LOGGING_CATEGORY(lcActions, "velmora.actions", QtInfoMsg)
Q_LOGGING_CATEGORY(lcMacros, "velmora.macros", QtInfoMsg)
Q_LOGGING_CATEGORY(lcUi, "velmora.ui", QtInfoMsg)
Q_LOGGING_CATEGORY(lcPlatform, "velmora.platform", QtInfoMsg)

const QLoggingCategory& QtCategory(LogCategory category) {
  switch (category) {
    case LogCategory::Device: return lcDevice();
    case LogCategory::Config: return lcConfig();
    case LogCategory::Actions: return lcActions();
    case LogCategory::Macros: return lcMacros();
    case LogCategory::Ui: return lcUi();
    case LogCategory::Platform: return lcPlatform();
  }
  // A value that matches no case still needs a category to refer to.
  return lcUi();
}

QtMsgType QtType(LogLevel level) {
  switch (level) {
    case LogLevel::Debug: return QtDebugMsg;
    case LogLevel::Info: return QtInfoMsg;
    case LogLevel::Warning: return QtWarningMsg;
  }
  return QtWarningMsg;
}

}  // namespace

bool QtLogSink::Enabled(LogCategory category, LogLevel level) const {
  return QtCategory(category).isEnabled(QtType(level));
}

// The copy gives c_str() its terminating zero, which a string_view need not have. The message is
// an argument, not the format, so a percent sign in it is printed as it stands.
void QtLogSink::Write(LogCategory category, LogLevel level, std::string_view message) {
  const QLoggingCategory& cat = QtCategory(category);
  // QMessageLogger reads %s as UTF-8.
  const std::string text(message);
  switch (level) {
    case LogLevel::Debug: QMessageLogger().debug(cat, "%s", text.c_str()); break;
    case LogLevel::Info: QMessageLogger().info(cat, "%s", text.c_str()); break;
    case LogLevel::Warning: QMessageLogger().warning(cat, "%s", text.c_str()); break;
  }
}

void InstallQtLogSink() {
  // The static is initialised once, so a repeated call sets the same sink again.
  static QtLogSink* const sink = new QtLogSink;
  SetLogSink(sink);
}

}  // namespace velmora
