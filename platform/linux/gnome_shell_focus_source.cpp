/*
 * Asks GNOME Shell over D-Bus whether the driver's extension is enabled, and registers a receiver
 * for the window reports the extension sends. Control runs from the plain refusals through the
 * state query to the registration, and ends with a request to repeat the last report. A disabled
 * extension splits the path: on Wayland the receiver is registered all the same and a setup
 * command is kept, elsewhere the source declines so that another can be used.
 */
#include "platform/linux/gnome_shell_focus_source.h"

#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusReply>
#include <QVariantMap>

#include "platform/linux/focus_report_receiver.h"
#include "platform/log.h"

namespace velmora {

namespace {

constexpr char kShellService[] = "org.gnome.Shell";
constexpr char kShellPath[] = "/org/gnome/Shell";
constexpr char kExtensionsInterface[] = "org.gnome.Shell.Extensions";
// What the extension exports on the shell's own connection.
constexpr char kReporterPath[] = "/org/velmora/FocusReporter";
constexpr char kReporterInterface[] = "org.velmora.FocusReporter1";
// GNOME Shell's ExtensionState: 1 is ENABLED.
constexpr double kStateEnabled = 1;

// The extension's state as GNOME Shell gives it (an empty answer for an
// extension it does not know).
struct ExtensionState {
  bool answered = false;
  bool installed = false;
  bool enabled = false;
  std::string error;
};

// Blocks until the shell answers. A failed call leaves all three flags false and carries the D-Bus
// message in error; an empty map means answered but not installed; a filled map gives the state,
// with error then holding the extension's own message, if any.
ExtensionState QueryExtension(QDBusConnection& bus, const char* uuid) {
  QDBusMessage call = QDBusMessage::createMethodCall(
      QString::fromLatin1(kShellService), QString::fromLatin1(kShellPath),
      QString::fromLatin1(kExtensionsInterface), QStringLiteral("GetExtensionInfo"));
  call << QString::fromLatin1(uuid);
  const QDBusReply<QVariantMap> info = bus.call(call);
  ExtensionState state;
  if (!info.isValid()) {
    state.error = info.error().message().toStdString();
    return state;
  }
  state.answered = true;
  state.installed = !info.value().isEmpty();
  // A map without a state converts to 0 and so counts as not enabled, as does a state of 2.
  state.enabled = info.value().value(QStringLiteral("state")).toDouble() == kStateEnabled;
  state.error = info.value().value(QStringLiteral("error")).toString().toStdString();
  return state;
}

}  // namespace

GnomeShellFocusSource::GnomeShellFocusSource(QDBusConnection bus, bool waylandSession)
    : bus_(std::move(bus)), waylandSession_(waylandSession) {}

GnomeShellFocusSource::~GnomeShellFocusSource() = default;

bool GnomeShellFocusSource::Watch(Callback onChange) {
  // A source watches once: while a receiver exists, a second call is refused and the first
  // callback stays in place.
  if (receiver_ != nullptr || !bus_.isConnected() || bus_.interface() == nullptr) return false;
  if (!bus_.interface()->isServiceRegistered(QString::fromLatin1(kShellService)).value()) return false;

  const ExtensionState state = QueryExtension(bus_, kExtensionUuid);
  if (!state.enabled) {
    if (!waylandSession_) {
      LogDebug(LogCategory::Platform, std::string("GNOME Shell's ") + kExtensionUuid +
                                          " is not enabled: the X server tells the window in front");
      return false;
    }
    // The unanswered case is tested first, since installed is false there too and the log would
    // otherwise blame a missing extension.
    const std::string why = !state.answered
                                ? "GNOME Shell did not say whether it is enabled (" + state.error + ")"
                            : !state.installed    ? "it is not installed"
                            : state.error.empty() ? "it is not enabled"
                                                  : "it is not enabled (" + state.error + ")";
    setupCommand_ = std::string("gnome-extensions enable ") + kExtensionUuid;
    LogWarning(LogCategory::Platform,
               std::string("application slots cannot see the window in front: GNOME Shell's "
                           "extension ") +
                   kExtensionUuid + " does not run: " + why + ". Enable it with: " + setupCommand_);
  }

  // Held locally until the registration succeeds, so that after a failure receiver_ is still null
  // and does not block a later Watch.
  auto receiver = std::make_unique<FocusReportReceiver>(bus_, std::move(onChange));
  if (!receiver->Register()) return false;
  receiver_ = std::move(receiver);
  if (state.enabled) {
    // The extension reported when the driver's name appeared, maybe before
    // anything received it: ask again now that the receiver is there.
    const QDBusMessage reply = bus_.call(
        QDBusMessage::createMethodCall(QString::fromLatin1(kShellService), QString::fromLatin1(kReporterPath),
                                       QString::fromLatin1(kReporterInterface), QStringLiteral("Resend")));
    // A failed resend is only logged: the receiver is already registered, and the next focus or
    // title change still reaches it.
    if (reply.type() != QDBusMessage::ReplyMessage)
      LogWarning(LogCategory::Platform,
                 "GNOME Shell's " + std::string(kExtensionUuid) +
                     " did not resend the window in front: " + reply.errorMessage().toStdString());
  }
  return true;
}

}  // namespace velmora
