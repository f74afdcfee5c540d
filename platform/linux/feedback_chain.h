// The chain of feedback bindings, tried in order when a notice is to be
// shown: KDE's on-screen display where plasmashell offers it, else a
// notification server on the session bus, else the driver's own notice
// window. The choice is made at the first notice, not at start (a driver
// started with the session may come up before the desktop's shell), logged,
// and made again only when the chosen binding failed or, while the window
// stands in, when a service has come since.
#pragma once

#include <QDBusConnection>
#include <functional>
#include <memory>

#include "platform/feedback_sink.h"

namespace velmora {

class KdeOsdFeedbackSink;
class NotificationFeedbackSink;

class FeedbackChain : public FeedbackSink {
 public:
  using WindowFactory = std::function<std::unique_ptr<FeedbackSink>()>;

  // bus: where the services are looked for (the session bus in the
  // product); ownWindow makes the driver's own notice window, when needed.
  FeedbackChain(QDBusConnection bus, WindowFactory ownWindow);
  ~FeedbackChain() override;

  void Show(const std::string& text, const std::string& iconName) override;
  // The name of the binding in use; "nothing chosen yet" before the first
  // notice.
  std::string_view name() const override;

 private:
  enum class Choice { kNone, kKdeOsd, kNotifications, kOwnWindow };
  Choice Choose() const;
  bool Usable() const;

  QDBusConnection bus_;
  WindowFactory ownWindow_;
  Choice choice_ = Choice::kNone;
  std::unique_ptr<KdeOsdFeedbackSink> kde_;
  std::unique_ptr<NotificationFeedbackSink> notifications_;
  std::unique_ptr<FeedbackSink> window_;
};

}  // namespace velmora
