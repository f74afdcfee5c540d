/*
 * Sends each notice to plasmashell as an asynchronous D-Bus call, so Show returns without waiting,
 * and the first failed reply clears usable_, which nothing here sets again.
 */
#include "platform/linux/kde_osd_feedback_sink.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QString>

#include "platform/log.h"

namespace velmora {

KdeOsdFeedbackSink::KdeOsdFeedbackSink(QDBusConnection bus, QObject* parent)
    : QObject(parent), bus_(std::move(bus)) {}

void KdeOsdFeedbackSink::Show(const std::string& text, const std::string& iconName) {
  QDBusMessage call = QDBusMessage::createMethodCall(
      QString::fromLatin1(kPlasmaShellService), QStringLiteral("/org/kde/osdService"),
      QStringLiteral("org.kde.osdService"), QStringLiteral("showText"));
  // The service takes the icon before the text, the reverse of Show's own parameters.
  call << QString::fromStdString(iconName) << QString::fromStdString(text);
  // The sink owns the watcher, so destroying the sink with a call pending also drops the handler,
  // which would otherwise use a dead this.
  auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* finished) {
    finished->deleteLater();
    const QDBusPendingReply<> reply = *finished;
    if (!reply.isError() || !usable_) return;
    // plasmashell went away or lost the service (a Plasma restart): the
    // next notice goes to whatever the desktop has then.
    usable_ = false;
    LogWarning(LogCategory::Platform,
               "KDE's on-screen display refused a notice: " + reply.error().message().toStdString());
  });
}

}  // namespace velmora
