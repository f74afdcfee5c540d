// FeedbackSink on a desktop notification server (org.freedesktop.Notifications:
// dunst, mako, GNOME Shell, xfce4-notifyd, ...): one notification, reused
// through its id so that a new text replaces the one shown, with the hints
// the servers read to keep it out of the history (transient), to show it
// quietly (urgency low, category "device") and to replace it in place even
// where the id alone does not (x-canonical-private-synchronous,
// x-dunst-stack-tag).
#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <optional>
#include <utility>

#include "platform/feedback_sink.h"

namespace velmora {

inline constexpr char kNotificationsService[] = "org.freedesktop.Notifications";
// How long a notice stays, in milliseconds: long enough to read a level.
inline constexpr int kNotificationTimeoutMs = 1500;

class NotificationFeedbackSink : public QObject, public FeedbackSink {
  Q_OBJECT

 public:
  // Calls on bus (the session bus in the product). Thread: as FeedbackSink.
  explicit NotificationFeedbackSink(QDBusConnection bus, QObject* parent = nullptr);

  void Show(const std::string& text, const std::string& iconName) override;
  std::string_view name() const override { return "the notification server (org.freedesktop.Notifications)"; }
  // False once the server refused or did not answer a call.
  bool usable() const { return usable_; }

 private:
  void Send(const QString& text, const QString& iconName);

  QDBusConnection bus_;
  // The server's id of our notification; 0 before the first one.
  uint id_ = 0;
  // A Notify is under way: the id it gets is not known yet, so a notice
  // asked for meanwhile waits for it (only the latest), or it would open a
  // second notification instead of replacing the first.
  bool pending_ = false;
  std::optional<std::pair<QString, QString>> waiting_;
  bool usable_ = true;
};

}  // namespace velmora
