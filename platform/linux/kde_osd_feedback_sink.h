// FeedbackSink on KDE Plasma's own on-screen display: plasmashell's
// org.kde.osdService showText(icon, text), the service that shows the
// volume and brightness levels. It keeps one display itself: a new text
// replaces the one shown.
#pragma once

#include <QDBusConnection>
#include <QObject>

#include "platform/feedback_sink.h"

namespace velmora {

inline constexpr char kPlasmaShellService[] = "org.kde.plasmashell";

class KdeOsdFeedbackSink : public QObject, public FeedbackSink {
  Q_OBJECT

 public:
  // Calls on bus (the session bus in the product). Thread: as FeedbackSink.
  explicit KdeOsdFeedbackSink(QDBusConnection bus, QObject* parent = nullptr);

  void Show(const std::string& text, const std::string& iconName) override;
  std::string_view name() const override { return "KDE's on-screen display (org.kde.osdService)"; }
  // False once plasmashell refused or did not answer a call.
  bool usable() const { return usable_; }

 private:
  QDBusConnection bus_;
  bool usable_ = true;
};

}  // namespace velmora
