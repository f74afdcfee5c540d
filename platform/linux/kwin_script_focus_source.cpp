#include "platform/linux/kwin_script_focus_source.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>

#include "platform/linux/focus_report_receiver.h"
#include "platform/log.h"

namespace velmora {

namespace {

constexpr char kKWinService[] = "org.kde.KWin";
constexpr char kScriptingPath[] = "/Scripting";
constexpr char kScriptingInterface[] = "org.kde.kwin.Scripting";
constexpr char kScriptInterface[] = "org.kde.kwin.Script";

QDBusMessage ScriptingCall(const char* method) {
  return QDBusMessage::createMethodCall(
      QString::fromLatin1(kKWinService), QString::fromLatin1(kScriptingPath),
      QString::fromLatin1(kScriptingInterface), QString::fromLatin1(method));
}

}  // namespace

KWinScriptFocusSource::KWinScriptFocusSource(QDBusConnection bus, std::string script)
    : bus_(std::move(bus)), script_(std::move(script)) {}

KWinScriptFocusSource::~KWinScriptFocusSource() {
  // Only the script this source loaded: a source that never ran asks KWin
  // nothing.
  if (loaded_) Unload();
  receiver_.reset();
}

bool KWinScriptFocusSource::Watch(Callback onChange) {
  if (receiver_ != nullptr || !bus_.isConnected() || bus_.interface() == nullptr) return false;
  if (!bus_.interface()->isServiceRegistered(QString::fromLatin1(kKWinService)).value()) return false;

  // The receiver first: the script reports the active window as soon as it
  // runs.
  auto receiver = std::make_unique<FocusReportReceiver>(bus_, std::move(onChange));
  if (!receiver->Register()) return false;
  receiver_ = std::move(receiver);

  // KWin refuses a second script of the same name: one a previous driver
  // left loaded goes first.
  Unload();
  QDBusMessage load = ScriptingCall("loadScript");
  load << QString::fromStdString(script_) << QString::fromLatin1(kScriptName);
  const QDBusReply<int> id = bus_.call(load);
  if (!id.isValid() || id.value() < 0) {
    LogWarning(LogCategory::Platform,
               "KWin did not load the focus script " + script_ + ": " +
                   (id.isValid() ? std::string("it refused the file") : id.error().message().toStdString()));
    receiver_.reset();
    return false;
  }
  loaded_ = true;
  if (!RunScript(id.value())) {
    Unload();
    receiver_.reset();
    return false;
  }
  return true;
}

bool KWinScriptFocusSource::RunScript(int id) {
  // Plasma 6 puts the script's object under /Scripting; 5.27 at /<id>.
  const QString number = QString::number(id);
  QString lastError;
  for (const QString& path : {QStringLiteral("/Scripting/Script") + number, QStringLiteral("/") + number}) {
    const QDBusMessage reply = bus_.call(
        QDBusMessage::createMethodCall(QString::fromLatin1(kKWinService), path,
                                       QString::fromLatin1(kScriptInterface), QStringLiteral("run")));
    if (reply.type() == QDBusMessage::ReplyMessage) return true;
    lastError = reply.errorMessage();
  }
  LogWarning(LogCategory::Platform, "KWin did not run the focus script: " + lastError.toStdString());
  return false;
}

void KWinScriptFocusSource::Unload() {
  if (!bus_.isConnected()) return;
  QDBusMessage unload = ScriptingCall("unloadScript");
  unload << QString::fromLatin1(kScriptName);
  // On the way out nothing more can be done when KWin has gone; on the way
  // in, a name nobody loaded answers false, which is the usual case.
  const QDBusReply<bool> reply = bus_.call(unload);
  if (loaded_ && !reply.isValid())
    LogDebug(LogCategory::Platform,
             "KWin did not unload the focus script: " + reply.error().message().toStdString());
  loaded_ = false;
}

}  // namespace velmora
