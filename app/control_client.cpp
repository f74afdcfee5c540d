#include "app/control_client.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include "app/driver_bus.h"

namespace velmora {
namespace {

// A factory reset writes five slots and the macros and applies; a slow disk
// must not turn that into "no driver".
constexpr int kCallTimeoutMs = 60000;

constexpr char kNoDriver[] =
    "velmora: no driver is running (nothing owns org.velmora.Driver1 on the session bus)\n";

void Print(std::FILE* stream, const QString& text) {
  const QByteArray bytes = text.toUtf8();
  std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
  std::fflush(stream);
}

QString MethodOf(ControlAction action) {
  switch (action) {
    case ControlAction::kSelectSlot: return QStringLiteral("SelectSlot");
    case ControlAction::kNextSlot: return QStringLiteral("NextSlot");
    case ControlAction::kApply: return QStringLiteral("Apply");
    case ControlAction::kExport: return QStringLiteral("Export");
    case ControlAction::kImport: return QStringLiteral("Import");
    case ControlAction::kFactoryReset: return QStringLiteral("FactoryReset");
    case ControlAction::kShow: return QStringLiteral("Show");
    case ControlAction::kQuit: return QStringLiteral("Quit");
    case ControlAction::kStatus: break;
  }
  return {};
}

// The driver went away between the lookup and the answer, or never answered:
// as for no driver at all.
bool DriverGone(const QDBusMessage& reply) {
  const QString name = reply.errorName();
  return name == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown") ||
         name == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner") ||
         name == QLatin1String("org.freedesktop.DBus.Error.NoReply") ||
         name == QLatin1String("org.freedesktop.DBus.Error.Disconnected");
}

int Refused(const QDBusMessage& reply, std::FILE* err) {
  if (DriverGone(reply)) {
    Print(err, QString::fromLatin1(kNoDriver));
    return kExitUsage;
  }
  Print(err, QStringLiteral("velmora: %1\n").arg(reply.errorMessage()));
  return kExitRefused;
}

QList<uint> UintList(const QVariant& value) {
  if (value.canConvert<QDBusArgument>()) return qdbus_cast<QList<uint>>(value.value<QDBusArgument>());
  return value.value<QList<uint>>();
}

int PrintStatus(const QVariantMap& p, bool json, std::FILE* out) {
  const QList<uint> steps = UintList(p.value(QStringLiteral("DpiSteps")));
  const uint slot = p.value(QStringLiteral("CurrentSlot")).toUInt();
  const uint level = p.value(QStringLiteral("DpiLevel")).toUInt();
  const uint led = p.value(QStringLiteral("LedMode")).toUInt();
  const bool connected = p.value(QStringLiteral("Connected")).toBool();
  const QString version = p.value(QStringLiteral("Version")).toString();
  if (json) {
    QJsonArray stepArray;
    for (const uint step : steps) stepArray.append(static_cast<qint64>(step));
    const QJsonObject object{{QStringLiteral("slot"), static_cast<qint64>(slot)},
                             {QStringLiteral("dpiLevel"), static_cast<qint64>(level)},
                             {QStringLiteral("dpiSteps"), stepArray},
                             {QStringLiteral("ledMode"), static_cast<qint64>(led)},
                             {QStringLiteral("connected"), connected},
                             {QStringLiteral("version"), version}};
    Print(out, QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)) + '\n');
    return kExitDone;
  }
  QStringList stepTexts;
  for (const uint step : steps) stepTexts << QString::number(step);
  Print(out, QStringLiteral("slot: %1\n"
                            "DPI level: %2 (steps of levels 0 to 3: %3)\n"
                            "LED mode: %4\n"
                            "mouse: %5\n"
                            "driver version: %6\n")
                 .arg(slot)
                 .arg(level)
                 .arg(stepTexts.join(QLatin1Char(' ')))
                 .arg(led)
                 .arg(connected ? QStringLiteral("connected") : QStringLiteral("not connected"))
                 .arg(version));
  return kExitDone;
}

}  // namespace

int RunControlClient(const CommandLine& command, QDBusConnection bus, std::FILE* out, std::FILE* err) {
  const QString service = QString::fromLatin1(bus::kServiceName);
  if (!bus.isConnected() || !bus.interface() || !bus.interface()->isServiceRegistered(service).value()) {
    Print(err, QString::fromLatin1(kNoDriver));
    return kExitUsage;
  }
  const QString path = QString::fromLatin1(bus::kObjectPath);
  const QString interface = QString::fromLatin1(bus::kInterface);

  if (command.action == ControlAction::kStatus) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        service, path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("GetAll"));
    call << interface;
    const QDBusMessage reply = bus.call(call, QDBus::Block, kCallTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return Refused(reply, err);
    const QVariant map = reply.arguments().front();
    const QVariantMap properties =
        map.canConvert<QDBusArgument>() ? qdbus_cast<QVariantMap>(map.value<QDBusArgument>()) : map.toMap();
    return PrintStatus(properties, command.json, out);
  }

  QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, MethodOf(command.action));
  if (command.action == ControlAction::kSelectSlot) call << static_cast<uint>(command.slot);
  // The driver runs in a folder of its own: a file is named to it in full.
  if (command.action == ControlAction::kExport || command.action == ControlAction::kImport)
    call << QFileInfo(QDir::current(), QString::fromLocal8Bit(command.file.c_str())).absoluteFilePath();
  const QDBusMessage reply = bus.call(call, QDBus::Block, kCallTimeoutMs);
  if (reply.type() != QDBusMessage::ReplyMessage) return Refused(reply, err);
  return kExitDone;
}

}  // namespace velmora
