#include "platform/linux/focus_report_receiver.h"

#include <QDBusError>
#include <charconv>
#include <limits>

#include "platform/log.h"

namespace velmora {

namespace {

// Long enough for the activation that follows a deactivation in the same
// burst of messages, short against the switcher's own settle time.
constexpr int kEmptyDelayMs = 60;

uint32_t ParsePid(const QString& text) {
  const std::string digits = text.toStdString();
  uint64_t value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (error != std::errc() || end != digits.data() + digits.size() ||
      value > std::numeric_limits<uint32_t>::max())
    return 0;
  return static_cast<uint32_t>(value);
}

}  // namespace

FocusReportReceiver::FocusReportReceiver(QDBusConnection bus, FocusSource::Callback onChange)
    : bus_(std::move(bus)), onChange_(std::move(onChange)) {
  emptyDelay_.setSingleShot(true);
  emptyDelay_.setInterval(kEmptyDelayMs);
  connect(&emptyDelay_, &QTimer::timeout, this, [this] { Deliver({}); });
}

FocusReportReceiver::~FocusReportReceiver() {
  if (registered_) bus_.unregisterObject(QString::fromLatin1(kFocusReportPath));
}

bool FocusReportReceiver::Register() {
  registered_ = bus_.registerObject(QString::fromLatin1(kFocusReportPath), this,
                                    QDBusConnection::ExportScriptableSlots);
  if (!registered_)
    LogWarning(LogCategory::Platform, std::string("cannot receive the desktop's focus reports at ") +
                                          kFocusReportPath + ": " + bus_.lastError().message().toStdString());
  return registered_;
}

void FocusReportReceiver::Report(const QString& appId, const QString& instanceName, const QString& title,
                                 const QString& pid) {
  FocusedApplication app{appId.toStdString(), instanceName.toStdString(), title.toStdString(), ParsePid(pid)};
  if (app.appId.empty() && app.title.empty()) {
    if (!emptyDelay_.isActive()) emptyDelay_.start();
    return;
  }
  emptyDelay_.stop();
  Deliver(app);
}

void FocusReportReceiver::Deliver(const FocusedApplication& app) {
  // A caption change reported for a window whose caption did not change
  // (or a reporter's repeat on the driver's start) is no change.
  if (deliveredOnce_ && app == last_) return;
  last_ = app;
  deliveredOnce_ = true;
  onChange_(app);
}

}  // namespace velmora
