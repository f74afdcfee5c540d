#include "platform/linux/feedback_chain.h"

#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <string>

#include "platform/linux/kde_osd_feedback_sink.h"
#include "platform/linux/notification_feedback_sink.h"
#include "platform/log.h"

namespace velmora {
namespace {

bool HasOwner(const QDBusConnection& bus, const char* service) {
  if (!bus.isConnected() || bus.interface() == nullptr) return false;
  const QDBusReply<bool> reply = bus.interface()->isServiceRegistered(QString::fromLatin1(service));
  return reply.isValid() && reply.value();
}

}  // namespace

FeedbackChain::FeedbackChain(QDBusConnection bus, WindowFactory ownWindow)
    : bus_(std::move(bus)), ownWindow_(std::move(ownWindow)) {}

FeedbackChain::~FeedbackChain() = default;

FeedbackChain::Choice FeedbackChain::Choose() const {
  // plasmashell also takes the notifications' name: its own display comes
  // first, as it shows levels the way the desktop shows its own.
  if (HasOwner(bus_, kPlasmaShellService) && !(kde_ && !kde_->usable())) return Choice::kKdeOsd;
  if (HasOwner(bus_, kNotificationsService) && !(notifications_ && !notifications_->usable()))
    return Choice::kNotifications;
  return Choice::kOwnWindow;
}

bool FeedbackChain::Usable() const {
  switch (choice_) {
    case Choice::kKdeOsd: return kde_->usable();
    case Choice::kNotifications: return notifications_->usable();
    // A service that came after the window stood in takes over.
    case Choice::kOwnWindow: return false;
    case Choice::kNone: return false;
  }
  return false;
}

void FeedbackChain::Show(const std::string& text, const std::string& iconName) {
  if (!Usable()) {
    const Choice choice = Choose();
    if (choice != choice_) {
      choice_ = choice;
      // A binding that failed once is made anew if it is chosen again (the
      // service came back).
      if (choice == Choice::kKdeOsd) kde_ = std::make_unique<KdeOsdFeedbackSink>(bus_);
      if (choice == Choice::kNotifications) notifications_ = std::make_unique<NotificationFeedbackSink>(bus_);
      if (choice == Choice::kOwnWindow && !window_ && ownWindow_) window_ = ownWindow_();
      LogInfo(LogCategory::Platform, "on-screen feedback through " + std::string(name()));
    }
  }
  switch (choice_) {
    case Choice::kKdeOsd: kde_->Show(text, iconName); break;
    case Choice::kNotifications: notifications_->Show(text, iconName); break;
    case Choice::kOwnWindow:
      if (window_) window_->Show(text, iconName);
      break;
    case Choice::kNone: break;
  }
}

std::string_view FeedbackChain::name() const {
  switch (choice_) {
    case Choice::kKdeOsd: return kde_->name();
    case Choice::kNotifications: return notifications_->name();
    case Choice::kOwnWindow:
      return window_ ? window_->name() : std::string_view("nothing (no notice window)");
    case Choice::kNone: break;
  }
  return "nothing chosen yet";
}

}  // namespace velmora
