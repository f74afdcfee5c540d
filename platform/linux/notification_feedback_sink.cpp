/*
 * Shows texts as one desktop notification over D-Bus without blocking the caller. At most one call
 * is under way: the reply handler stores the server's id, then sends the text that came meanwhile,
 * so that it replaces the notice on screen. Replies arrive through the event loop, which must run
 * for a waiting text to go out.
 */
#include "platform/linux/notification_feedback_sink.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>
#include <QVariantMap>

#include "platform/log.h"

namespace velmora {

NotificationFeedbackSink::NotificationFeedbackSink(QDBusConnection bus, QObject* parent)
    : QObject(parent), bus_(std::move(bus)) {}

void NotificationFeedbackSink::Show(const std::string& text, const std::string& iconName) {
  const QString qtext = QString::fromStdString(text);
  const QString qicon = QString::fromStdString(iconName);
  if (pending_) {
    // Overwrites a text already waiting: with A under way, B and then C leave only C to send.
    waiting_.emplace(qtext, qicon);
    return;
  }
  Send(qtext, qicon);
}

void NotificationFeedbackSink::Send(const QString& text, const QString& iconName) {
  // The first line is the summary, which every server shows; the rest the
  // body, which some leave out.
  const qsizetype newline = text.indexOf(QLatin1Char('\n'));
  // "Mute\nOn" has its newline at 4: summary "Mute", body "On".
  const QString summary = newline < 0 ? text : text.left(newline);
  const QString body = newline < 0 ? QString() : text.mid(newline + 1);
  const QString tag = QStringLiteral("velmora");
  // The urgency hint must travel as a D-Bus byte, hence the uchar.
  const QVariantMap hints{
      {QStringLiteral("transient"), true},
      {QStringLiteral("urgency"), QVariant::fromValue(static_cast<uchar>(0))},
      {QStringLiteral("category"), QStringLiteral("device")},
      {QStringLiteral("desktop-entry"), tag},
      {QStringLiteral("x-canonical-private-synchronous"), tag},
      {QStringLiteral("x-dunst-stack-tag"), tag},
  };
  QDBusMessage call = QDBusMessage::createMethodCall(
      QString::fromLatin1(kNotificationsService), QStringLiteral("/org/freedesktop/Notifications"),
      QString::fromLatin1(kNotificationsService), QStringLiteral("Notify"));
  call << QStringLiteral("Velmora") << id_ << iconName << summary << body << QStringList() << hints
       << kNotificationTimeoutMs;
  pending_ = true;
  auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* finished) {
    finished->deleteLater();
    pending_ = false;
    const QDBusPendingReply<uint> reply = *finished;
    if (reply.isError()) {
      // Logged at the first failure only, as usable_ never turns true again; later calls to Show
      // still try.
      if (usable_)
        LogWarning(LogCategory::Platform,
                   "the notification server refused a notice: " + reply.error().message().toStdString());
      usable_ = false;
      waiting_.reset();
      return;
    }
    id_ = reply.value();
    if (waiting_) {
      // Emptied before Send, which sets pending_ again, so the same text is not sent twice.
      auto [text, icon] = std::move(*waiting_);
      waiting_.reset();
      Send(text, icon);
    }
  });
}

}  // namespace velmora
