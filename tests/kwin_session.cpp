/*
 * Builds a private Plasma-like session out of real programs and lets tests query and steer it.
 * Start works in a fixed order, each step needing the one before: bus, KWin, the XWayland display
 * KWin reports through a file, kded5 with its tray watcher, and last a QtDBus connection. The
 * first step that fails ends it with false and a text in error. The display and authority read on
 * the way feed the environment given to clients. Window queries go through the QtDBus connection
 * and give nothing or false without it, while the tray query goes through the session's
 * command-line call.
 */
#include "tests/kwin_session.h"

#include <QDBusArgument>
#include <QDBusError>
#include <QDBusMessage>
#include <QVariantMap>
#include <sstream>
#include <thread>

#include "tests/test_support.h"

namespace velmora::testing {
namespace {

namespace fs = std::filesystem;

constexpr char kKWinName[] = "org.kde.KWin";
constexpr char kKdedName[] = "org.kde.kded5";
constexpr char kWatcherName[] = "org.kde.StatusNotifierWatcher";
// Qt's registry holds connections by name, and the destructor closes this one by the same name.
constexpr char kConnectionName[] = "velmora-kwin-session";
// KWin is up in about a second here; kded5 in one or two, more on a loaded
// machine.
constexpr std::chrono::seconds kStartTimeout{60};

}  // namespace

KWinSession::KWinSession() = default;

// Dropping the handle alone would not close the connection, because Qt's registry holds it too. It
// is closed before session_, a member, is destroyed.
KWinSession::~KWinSession() {
  bus_.reset();
  QDBusConnection::disconnectFromBus(QString::fromLatin1(kConnectionName));
}

std::string KWinSession::MissingComponents() {
  return MissingPrograms({"kwin_wayland", "Xwayland", "kded5", "dbus-daemon", "gdbus"});
}

Environment KWinSession::clientEnvironment() const {
  Environment env = session_.environment();
  env["WAYLAND_DISPLAY"] = kWaylandDisplay;
  env["XDG_SESSION_TYPE"] = "wayland";
  env["XDG_CURRENT_DESKTOP"] = "KDE";
  // Set only when known. Before a successful Start, or when XWayland uses no authority file, the
  // variable is left as the session's environment has it.
  if (!display_.empty()) env["DISPLAY"] = display_;
  if (!xauthority_.empty()) env["XAUTHORITY"] = xauthority_;
  return env;
}

std::string KWinSession::log() const {
  return "kwin:\n" + session_.Log("kwin") + "\nkded5:\n" + session_.Log("kded5") + "\nbus:\n" +
         session_.Log("session-bus");
}

bool KWinSession::Start(std::string& error) {
  if (!session_.ok()) {
    error = "no private session folder";
    return false;
  }
  // Services the bus starts (kded's configuration updates start the
  // activity manager) are Qt programs too: on the session's display, or
  // they abort for want of one and kded waits for them.
  const Environment desktop{{"XDG_SESSION_TYPE", "wayland"},
                            {"XDG_CURRENT_DESKTOP", "KDE"},
                            {"WAYLAND_DISPLAY", kWaylandDisplay},
                            {"QT_QPA_PLATFORM", "wayland"}};
  if (!session_.StartBus(desktop)) {
    error = "the session bus did not start: " + session_.Log("session-bus");
    return false;
  }
  // The packaged binary carries a file capability that a container may not
  // grant (exec fails with EPERM); a copy has none.
  const fs::path kwin = session_.root() / "kwin_wayland";
  std::error_code copyError;
  // The copy lies under the session's own root, and the error_code overload reports a failure
  // through error instead of throwing.
  fs::copy_file("/usr/bin/kwin_wayland", kwin, copyError);
  if (copyError) {
    error = "cannot copy kwin_wayland: " + copyError.message();
    return false;
  }
  // KWin starts its arguments' programs once XWayland is up, with the
  // display in their environment: one writes it down for the clients.
  const fs::path xEnv = session_.runtimeDir() / "xwayland.env";
  // Writes to a .part file and then renames it, so once xwayland.env exists it holds both lines in
  // full. The first line is the display, the second the authority file, which may be empty.
  const std::string writeDisplay = "sh -c 'printf \"%s\\n%s\\n\" \"$DISPLAY\" \"$XAUTHORITY\" > " +
                                   xEnv.string() + ".part && mv " + xEnv.string() + ".part " + xEnv.string() +
                                   "'";
  const pid_t kwinPid =
      session_.Spawn({kwin.string(), "--virtual", "--xwayland", "--width", "1280", "--height", "800",
                      "--socket", kWaylandDisplay, "--no-lockscreen", writeDisplay},
                     "kwin");
  if (!session_.WaitForOwner(kKWinName, kStartTimeout, kwinPid)) {
    error = "KWin did not come up:\n" + log();
    return false;
  }
  const auto xDeadline = std::chrono::steady_clock::now() + kStartTimeout;
  // Ends when the file appears, when time runs out or when KWin exits. The loop does not tell
  // these apart: the check for an empty display_ below does.
  while (!fs::exists(xEnv) && std::chrono::steady_clock::now() < xDeadline && session_.Running(kwinPid))
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  std::istringstream xLines(ReadFile(xEnv));
  std::getline(xLines, display_);
  std::getline(xLines, xauthority_);
  if (display_.empty()) {
    error = "XWayland did not come up:\n" + log();
    return false;
  }

  // kded5 gets the same desktop variables as the services the bus starts, since it too is a Qt
  // program that needs the Wayland display.
  const pid_t kded = session_.Spawn({"kded5"}, "kded5", desktop);
  if (!session_.WaitForOwner(kKdedName, kStartTimeout, kded)) {
    error = "kded5 did not come up:\n" + log();
    return false;
  }
  const auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
  // Owning kded5's name does not mean the watcher is there, as it is a module with a bus name of
  // its own. The load request is repeated and its result ignored: only the watcher's name ends the
  // loop well.
  while (!session_.HasOwner(kWatcherName)) {
    if (std::chrono::steady_clock::now() > deadline || !session_.Running(kded)) {
      error = "kded5's StatusNotifier watcher did not come up:\n" + log();
      return false;
    }
    (void)session_.Call(kKdedName, "/kded", "org.kde.kded5.loadModule", {"statusnotifierwatcher"});
  }

  // KWin's window runner answers with a structure gdbus would print as
  // text: read through QtDBus.
  bus_ = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(
      QString::fromStdString(session_.busAddress()), QString::fromLatin1(kConnectionName)));
  if (!bus_->isConnected()) {
    error = "cannot connect to the session bus: " + bus_->lastError().message().toStdString();
    return false;
  }
  return true;
}

// Keeps two outcomes apart: nullopt when there is no connection or KWin answers with an error, and
// an empty list when it answers but no window matches.
std::optional<std::vector<KWinWindow>> KWinSession::Windows(const std::string& query) const {
  if (!bus_) return std::nullopt;
  QDBusMessage match =
      QDBusMessage::createMethodCall(QString::fromLatin1(kKWinName), QStringLiteral("/WindowsRunner"),
                                     QStringLiteral("org.kde.krunner1"), QStringLiteral("Match"));
  match << QString::fromStdString(query);
  const QDBusMessage reply = bus_->call(match);
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return std::nullopt;
  // a(sssuda{sv}): id, text (the caption), icon, type, relevance, properties.
  const auto matches = reply.arguments().first().value<QDBusArgument>();
  std::vector<KWinWindow> windows;
  matches.beginArray();
  while (!matches.atEnd()) {
    QString id;
    QString text;
    QString icon;
    uint type = 0;
    double relevance = 0;
    QVariantMap properties;
    matches.beginStructure();
    // QDBusArgument is read strictly in order, so all six fields are extracted with matching types
    // although only the id and the caption are kept.
    matches >> id >> text >> icon >> type >> relevance >> properties;
    matches.endStructure();
    windows.push_back(KWinWindow{id.toStdString(), text.toStdString()});
  }
  matches.endArray();
  return windows;
}

// True means that KWin answered the call without an error. A caller that needs the focus to have
// moved still has to wait for that, as the focus test does through its reports.
bool KWinSession::ActivateWindow(const std::string& id) const {
  if (!bus_) return false;
  QDBusMessage run =
      QDBusMessage::createMethodCall(QString::fromLatin1(kKWinName), QStringLiteral("/WindowsRunner"),
                                     QStringLiteral("org.kde.krunner1"), QStringLiteral("Run"));
  run << QString::fromStdString(id) << QString();
  return bus_->call(run).type() == QDBusMessage::ReplyMessage;
}

std::vector<std::string> KWinSession::TrayItems() const {
  const CommandResult reply =
      session_.Call(kWatcherName, "/StatusNotifierWatcher", "org.freedesktop.DBus.Properties.Get",
                    {kWatcherName, "RegisteredStatusNotifierItems"});
  // A failed call gives the same empty list as a watcher with no items.
  if (reply.exitCode != 0) return {};
  return GdbusStrings(reply.output);
}

}  // namespace velmora::testing
