/*
 * Carries out one parsed command by calling the running driver over D-Bus, and turns the outcome
 * into text and an exit code. RunControlClient settles the file name first, then looks for the
 * driver, and then takes one of four paths: the status, the rules, a property to set, or a plain
 * method call. The calls block with the same time limit, and replies that are errors go through
 * Refused, which tells a vanished driver from one that said no. Results go to out and problems to
 * err, both passed in by the caller.
 */
#include "app/control_client.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <filesystem>
#include <string>
#include <string_view>

#include "app/app_rule_entry.h"
#include "app/driver_bus.h"
#include "config/mouse_config.h"

namespace velmora {
namespace {

// A factory reset writes five slots and the macros and applies; a slow disk
// must not turn that into "no driver".
constexpr int kCallTimeoutMs = 60000;

// Used both when the lookup finds no driver and when the driver disappears during a call, so the
// user reads the same words for both.
constexpr char kNoDriver[] =
    "velmora: no driver is running (nothing owns org.velmora.Driver1 on the session bus)\n";

// Writes UTF-8 whatever the locale says. The size is passed along, so nothing depends on a
// terminating zero, and the flush keeps the order right when out and err end up in the same place.
void Print(std::FILE* stream, const QString& text) {
  const QByteArray bytes = text.toUtf8();
  std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
  std::fflush(stream);
}

// Gives the D-Bus method for actions that are one plain call. The cases that break are handled in
// RunControlClient before it gets here, through properties or the rules' own calls. There is no
// default, so a compiler that checks switches can point at an action added later.
QString MethodOf(ControlAction action) {
  switch (action) {
    case ControlAction::kSelectSlot: return QStringLiteral("SelectSlot");
    case ControlAction::kNextSlot: return QStringLiteral("NextSlot");
    case ControlAction::kApply: return QStringLiteral("Apply");
    case ControlAction::kExport: return QStringLiteral("Export");
    case ControlAction::kImport: return QStringLiteral("Import");
    case ControlAction::kFactoryReset: return QStringLiteral("FactoryReset");
    case ControlAction::kSetOnScreenFeedback: break;
    case ControlAction::kSetAutoSwitch: break;
    case ControlAction::kListRules: break;
    case ControlAction::kAddRule: break;
    case ControlAction::kRemoveRule: break;
    case ControlAction::kShow: return QStringLiteral("Show");
    case ControlAction::kQuit: return QStringLiteral("Quit");
    case ControlAction::kStatus: break;
  }
  return {};
}

// The driver went away between the lookup and the answer, or never answered:
// as for no driver at all.
bool DriverGone(const QDBusMessage& reply) {
  // A call that outlasts kCallTimeoutMs also ends as NoReply, so a driver that hangs is reported
  // like one that is not running.
  const QString name = reply.errorName();
  return name == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown") ||
         name == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner") ||
         name == QLatin1String("org.freedesktop.DBus.Error.NoReply") ||
         name == QLatin1String("org.freedesktop.DBus.Error.Disconnected");
}

// Gives kExitUsage when the driver is gone, the same code as when it was never found, and
// kExitRefused when it answered with an error, whose message is passed on as the driver worded it.
int Refused(const QDBusMessage& reply, std::FILE* err) {
  if (DriverGone(reply)) {
    Print(err, QString::fromLatin1(kNoDriver));
    return kExitUsage;
  }
  Print(err, QStringLiteral("velmora: %1\n").arg(reply.errorMessage()));
  return kExitRefused;
}

// The length of the well-formed UTF-8 sequence (RFC 3629) that starts at
// text[i], 0 when none does.
std::size_t Utf8SequenceAt(std::string_view text, std::size_t i) {
  // i must be less than text.size(): this byte is read unchecked.
  const auto lead = static_cast<unsigned char>(text[i]);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  unsigned char secondLow = 0x80, secondHigh = 0xBF;  // overlong forms and surrogates are not UTF-8
  // The lead byte gives the length. 0x80 to 0xBF only continue a sequence, 0xC0 and 0xC1 could
  // only start overlong forms, and leads above 0xF4 would go past U+10FFFF; these fall through to
  // the 0 below.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    // E0 80 80 would spell U+0000 in three bytes; with the second byte held to 0xA0 or more it is
    // refused.
    if (lead == 0xE0) secondLow = 0xA0;
    // ED A0 80 would be the surrogate U+D800; 0xA0 is above 0x9F, so it is refused.
    if (lead == 0xED) secondHigh = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) secondLow = 0x90;
    // F4 8F BF BF is U+10FFFF, the last code point; a second byte of 0x90 or more would go beyond
    // it.
    if (lead == 0xF4) secondHigh = 0x8F;
  } else {
    return 0;
  }
  // Has to come before the bytes after the lead are read: a name that ends in E2 82 lacks its
  // third byte and gives 0 here instead of a read past the end.
  if (i + length > text.size()) return 0;
  const auto second = static_cast<unsigned char>(text[i + 1]);
  if (second < secondLow || second > secondHigh) return 0;
  // Only the second byte has special limits; the later ones just need the form 10xxxxxx.
  for (std::size_t k = 2; k < length; ++k) {
    if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return 0;
  }
  return length;
}

// text as it can be shown: the bytes that are not UTF-8 as \xNN. Sets
// wellFormed to whether there were none.
QString Shown(std::string_view text, bool& wellFormed) {
  // Walks the bytes one sequence at a time. In a Latin-1 "café.ini" the byte E9 looks like the
  // start of three bytes, but the "." after it is no continuation, so E9 becomes \xE9 and
  // wellFormed turns false.
  QString shown;
  wellFormed = true;
  for (std::size_t i = 0; i < text.size();) {
    if (const std::size_t length = Utf8SequenceAt(text, i); length > 0) {
      shown += QString::fromUtf8(text.data() + i, static_cast<qsizetype>(length));
      i += length;
    } else {
      shown += QStringLiteral("\\x") + QString::number(static_cast<unsigned char>(text[i]), 16)
                                           .toUpper()
                                           .rightJustified(2, QLatin1Char('0'));
      wellFormed = false;
      // Moves on by one byte only, so the well-formed characters right after an odd byte are still
      // shown as themselves.
      ++i;
    }
  }
  return shown;
}

// Inside a property map an array arrives as a QDBusArgument that still has to be unpacked; a
// variant that already holds the list is taken directly. A missing property gives an empty list.
QList<uint> UintList(const QVariant& value) {
  if (value.canConvert<QDBusArgument>()) return qdbus_cast<QList<uint>>(value.value<QDBusArgument>());
  return value.value<QList<uint>>();
}

// The LED mode's name as the window's light page calls it.
QString LedModeName(uint mode) {
  switch (mode) {
    case 0: return QCoreApplication::translate("velmora::CommandLine", "slow colour cycle");
    case 1: return QCoreApplication::translate("velmora::CommandLine", "fast colour cycle");
    case 2: return QCoreApplication::translate("velmora::CommandLine", "steady");
    case 3: return QCoreApplication::translate("velmora::CommandLine", "off");
    // A number outside 0 to 3 is shown as it came instead of being forced into one of the known
    // names.
    default: return QCoreApplication::translate("velmora::CommandLine", "mode %1").arg(mode);
  }
}

// Reads p leniently: a property the driver does not send becomes 0, false or empty, so the status
// is still printed. Since failed calls are sorted out by the caller, this always ends in
// kExitDone.
int PrintStatus(const QVariantMap& p, bool json, std::FILE* out) {
  const QList<uint> steps = UintList(p.value(QStringLiteral("DpiSteps")));
  const uint slot = p.value(QStringLiteral("CurrentSlot")).toUInt();
  // A driver of an earlier version has no EditedSlot: it edits what it shows.
  const uint edited = p.value(QStringLiteral("EditedSlot"), slot).toUInt();
  const bool unsaved = p.value(QStringLiteral("UnsavedChanges")).toBool();
  const uint level = p.value(QStringLiteral("DpiLevel")).toUInt();
  const uint led = p.value(QStringLiteral("LedMode")).toUInt();
  const bool connected = p.value(QStringLiteral("Connected")).toBool();
  const QString version = p.value(QStringLiteral("Version")).toString();
  QList<int> dpis;
  for (const uint step : steps) dpis << StepToResolution(static_cast<int>(step));
  // The level counts from 0 and comes from the driver, as does the list, so it is checked against
  // the list's length; a level without a step is reported as 0 DPI.
  const int dpi = level < static_cast<uint>(dpis.size()) ? dpis[static_cast<qsizetype>(level)] : 0;
  if (json) {
    QJsonArray stepArray;
    QJsonArray dpiArray;
    // QJsonValue has no constructor for unsigned int, and a bare uint would be ambiguous between
    // the others, hence the casts to qint64 here and below.
    for (const uint step : steps) stepArray.append(static_cast<qint64>(step));
    for (const int value : dpis) dpiArray.append(value);
    // The raw fields as they always were, and the readable ones beside them.
    const QJsonObject object{{QStringLiteral("slot"), static_cast<qint64>(slot)},
                             {QStringLiteral("editedSlot"), static_cast<qint64>(edited)},
                             {QStringLiteral("unsavedChanges"), unsaved},
                             {QStringLiteral("dpiLevel"), static_cast<qint64>(level)},
                             {QStringLiteral("dpiLevelNumber"), static_cast<qint64>(level + 1)},
                             {QStringLiteral("dpi"), dpi},
                             {QStringLiteral("dpiSteps"), stepArray},
                             {QStringLiteral("dpiValues"), dpiArray},
                             {QStringLiteral("ledMode"), static_cast<qint64>(led)},
                             {QStringLiteral("ledModeName"), LedModeName(led)},
                             {QStringLiteral("connected"), connected},
                             {QStringLiteral("version"), version}};
    // Compact form puts the whole object on one line, which suits scripts that read line by line.
    Print(out, QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)) + '\n');
    return kExitDone;
  }
  QStringList dpiTexts;
  for (const int value : dpis) dpiTexts << QString::number(value);
  QString text = QCoreApplication::translate("velmora::CommandLine", "slot: %1\n").arg(slot);
  // Mentioned only when the two differ, so the usual output stays short; the JSON form above
  // carries both in any case.
  if (edited != slot) {
    text += QCoreApplication::translate("velmora::CommandLine", "slot being edited: %1 (not applied)\n")
                .arg(edited);
  }
  if (unsaved)
    text += QCoreApplication::translate("velmora::CommandLine", "the window has changes not saved\n");
  // Shown counting from 1: a level of 2 from the driver reads "3 of 4".
  text += QCoreApplication::translate("velmora::CommandLine", "DPI level: %1 of 4, %2 DPI (levels: %3)\n")
              .arg(level + 1)
              .arg(dpi)
              .arg(dpiTexts.join(QLatin1Char(' ')));
  text += QCoreApplication::translate("velmora::CommandLine", "light: %1\n").arg(LedModeName(led));
  text += connected ? QCoreApplication::translate("velmora::CommandLine", "mouse: connected\n")
                    : QCoreApplication::translate("velmora::CommandLine", "mouse: not connected\n");
  text += QCoreApplication::translate("velmora::CommandLine", "driver version: %1\n").arg(version);
  Print(out, text);
  return kExitDone;
}

// Whether the running driver's window holds changes not saved (false when
// it cannot tell).
bool DriverHasUnsavedChanges(QDBusConnection& bus, const QString& service, const QString& path,
                             const QString& interface) {
  // Asks for this one property by itself, since the caller needs nothing else before it sends the
  // quit.
  QDBusMessage call = QDBusMessage::createMethodCall(
      service, path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
  call << interface << QStringLiteral("UnsavedChanges");
  const QDBusMessage reply = bus.call(call, QDBus::Block, kCallTimeoutMs);
  // An error, such as from a driver that lacks the property, counts as no unsaved changes, so the
  // quit goes ahead without the extra notice.
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return false;
  // Properties.Get returns its value wrapped in a D-Bus variant, so it is unwrapped once before it
  // can be read as a bool.
  return reply.arguments().front().value<QDBusVariant>().variant().toBool();
}

// An empty map alone does not tell a failed call from a driver without properties, so the reply is
// handed back too. Callers check its type before they use the map.
QVariantMap AllProperties(QDBusConnection& bus, const QString& service, const QString& path,
                          const QString& interface, QDBusMessage& reply) {
  QDBusMessage call = QDBusMessage::createMethodCall(
      service, path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("GetAll"));
  call << interface;
  reply = bus.call(call, QDBus::Block, kCallTimeoutMs);
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return {};
  const QVariant map = reply.arguments().front();
  // The dictionary normally comes as a QDBusArgument to be unpacked; a variant that already is a
  // map is taken as it is.
  return map.canConvert<QDBusArgument>() ? qdbus_cast<QVariantMap>(map.value<QDBusArgument>()) : map.toMap();
}

QString RuleKindText(const QString& kind) {
  if (kind == QLatin1String("exe")) return QCoreApplication::translate("velmora::CommandLine", "program");
  if (kind == QLatin1String("title")) return QCoreApplication::translate("velmora::CommandLine", "title has");
  // "app" ends here, and so does a kind this client does not know.
  return QCoreApplication::translate("velmora::CommandLine", "application");
}

// One rule as --rules lists it and --add-rule and --remove-rule name it.
QString RuleText(const AppRuleEntry& rule) {
  // The kind and the text are filled in by one arg call, which does not search inserted text for
  // markers again, so a window title that contains "%3" stays as written. Callers likewise insert
  // the finished text last.
  return QCoreApplication::translate("velmora::CommandLine", "slot %1 while %2 %3 is in front")
      .arg(rule.slot)
      .arg(RuleKindText(rule.kind), rule.text);
}

int PrintRules(const QList<AppRuleEntry>& rules, const QVariantMap& p, bool json, std::FILE* out) {
  const bool on = p.value(QStringLiteral("AutoSwitch")).toBool();
  const uint base = p.value(QStringLiteral("BaseSlot")).toUInt();
  const QString front = p.value(QStringLiteral("ActiveApplication")).toString();
  if (json) {
    QJsonArray array;
    for (qsizetype i = 0; i < rules.size(); ++i) {
      // The number counts from 1 and is the one --remove-rule expects, in the JSON as in the text.
      array.append(QJsonObject{{QStringLiteral("number"), static_cast<qint64>(i + 1)},
                               {QStringLiteral("enabled"), rules[i].enabled},
                               {QStringLiteral("slot"), static_cast<qint64>(rules[i].slot)},
                               {QStringLiteral("match"), rules[i].kind},
                               {QStringLiteral("text"), rules[i].text}});
    }
    const QJsonObject object{{QStringLiteral("autoSwitch"), on},
                             {QStringLiteral("baseSlot"), static_cast<qint64>(base)},
                             {QStringLiteral("activeApplication"), front},
                             {QStringLiteral("rules"), array}};
    Print(out, QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)) + '\n');
    return kExitDone;
  }
  QString text = on ? QCoreApplication::translate("velmora::CommandLine", "application slots: on\n")
                    : QCoreApplication::translate("velmora::CommandLine",
                                                  "application slots: off (--auto-switch on starts them)\n");
  // 0 means that no base slot is known, so the line is left out; the JSON form passes the 0 on.
  if (base > 0)
    text += QCoreApplication::translate("velmora::CommandLine", "slot when no rule matches: %1\n").arg(base);
  if (!front.isEmpty())
    text += QCoreApplication::translate("velmora::CommandLine", "in front: %1\n").arg(front);
  if (rules.isEmpty()) {
    text += QCoreApplication::translate("velmora::CommandLine", "no rules (--add-rule APP SLOT adds one)\n");
  } else {
    text += QCoreApplication::translate("velmora::CommandLine", "rules, the first that matches winning:\n");
    for (qsizetype i = 0; i < rules.size(); ++i) {
      const QString state = rules[i].enabled ? QCoreApplication::translate("velmora::CommandLine", "on")
                                             : QCoreApplication::translate("velmora::CommandLine", "off");
      // The number is set right-aligned in two places and the state left-aligned in three, so "on"
      // and "off" line up: the first rule starts " 1. on  slot 2 while".
      text += QStringLiteral("%1. %2 %3\n").arg(i + 1, 2).arg(state, -3).arg(RuleText(rules[i]));
    }
  }
  Print(out, text);
  return kExitDone;
}

// --rules, --add-rule, --remove-rule: the driver's rules read, changed here
// and given back whole (a rule added by another client in between would be
// lost; the two are a person's commands, not a race).
int RunRulesCommand(const CommandLine& command, QDBusConnection& bus, const QString& service,
                    const QString& path, const QString& interface, std::FILE* out, std::FILE* err) {
  // Has to come before the rules cross the bus: QtDBus can send a list of a type of our own, as
  // SetRules needs, only once that type is registered with it.
  RegisterAppRuleEntry();
  const QDBusMessage reply =
      bus.call(QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("GetRules")),
               QDBus::Block, kCallTimeoutMs);
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return Refused(reply, err);
  QList<AppRuleEntry> rules = qdbus_cast<QList<AppRuleEntry>>(reply.arguments().front());

  if (command.action == ControlAction::kListRules) {
    // The switch, the base slot and the application in front are properties and not part of
    // GetRules, so listing takes a second call, which can fail by itself.
    QDBusMessage propertiesReply;
    const QVariantMap properties = AllProperties(bus, service, path, interface, propertiesReply);
    if (propertiesReply.type() != QDBusMessage::ReplyMessage) return Refused(propertiesReply, err);
    return PrintRules(rules, properties, command.json, out);
  }

  QString done;
  if (command.action == ControlAction::kAddRule) {
    // A new rule starts enabled and goes to the end, so earlier rules that match win over it.
    const AppRuleEntry rule{QString::fromStdString(command.ruleKind),
                            QString::fromStdString(command.ruleText), command.slot, true};
    rules << rule;
    // The size is taken after the rule was appended, so it is the new rule's number: added to
    // three rules, it is rule 4.
    done = QCoreApplication::translate("velmora::CommandLine", "Rule %1 added: %2.\n")
               .arg(rules.size())
               .arg(RuleText(rule));
  } else {
    // Anything else here is a removal, as the caller passes only the three rule commands. The
    // number counts from 1, so with three rules 1 to 3 are accepted. 0 has to be refused as well,
    // because subtracting 1 from it below would wrap around.
    if (command.ruleNumber == 0 || command.ruleNumber > static_cast<uint32_t>(rules.size())) {
      Print(err,
            QCoreApplication::translate("velmora::CommandLine",
                                        "velmora: there is no rule %1 (there are %2; --rules lists them)\n")
                .arg(command.ruleNumber)
                .arg(rules.size()));
      return kExitRefused;
    }
    // Number 2 takes index 1. The rule is kept in a variable so that the message can still name it
    // after it has left the list.
    const AppRuleEntry rule = rules.takeAt(static_cast<qsizetype>(command.ruleNumber - 1));
    done = QCoreApplication::translate("velmora::CommandLine", "Rule %1 removed: %2.\n")
               .arg(command.ruleNumber)
               .arg(RuleText(rule));
  }
  QDBusMessage set = QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("SetRules"));
  // The complete list is sent even for a single change, since SetRules replaces the rules as a
  // whole; the order in the list is the order in which they are tried.
  set << QVariant::fromValue(rules);
  const QDBusMessage setReply = bus.call(set, QDBus::Block, kCallTimeoutMs);
  if (setReply.type() != QDBusMessage::ReplyMessage) return Refused(setReply, err);
  // Printed only now that the driver has accepted the list; the text was prepared earlier, while
  // the rule was at hand.
  Print(out, done);
  return kExitDone;
}

}  // namespace

// Returns kExitDone when the driver did as asked, kExitRefused when it or the rule number check
// said no, and kExitUsage for an unusable file name or a missing driver.
int RunControlClient(const CommandLine& command, QDBusConnection bus, std::FILE* out, std::FILE* err) {
  // The driver runs in a folder of its own: a file is named to it in full.
  // D-Bus carries text as UTF-8 alone, so a name whose bytes are not UTF-8
  // (a Latin-1 "café.ini") would reach the driver as another name, its odd
  // bytes replaced, and an export would write a file the user never named.
  QString file;
  // Settled before the driver is looked for, so a bad file name is reported even when no driver
  // runs.
  if (command.action == ControlAction::kExport || command.action == ControlAction::kImport) {
    std::error_code ec;
    // A relative name is taken from the folder this command was started in. The form with an error
    // code does not throw, and the file need not exist, which an export depends on.
    const std::string absolute = std::filesystem::absolute(command.file, ec).string();
    bool wellFormed = true;
    // If no absolute path could be made, the name is shown as the user typed it.
    file = Shown(ec ? command.file : absolute, wellFormed);
    if (ec || !wellFormed) {
      Print(err, ec ? QStringLiteral("velmora: %1: %2\n").arg(file, QString::fromStdString(ec.message()))
                    : QStringLiteral("velmora: the file name \"%1\" is not valid UTF-8, which is all D-Bus "
                                     "can carry to the driver: rename the file (or its folder)\n")
                          .arg(file));
      return kExitUsage;
    }
  }
  const QString service = QString::fromLatin1(bus::kServiceName);
  // The order matters: interface() may be null without a connection, so it is tested before it is
  // used. Looking the name up first also keeps the call itself from making the bus start a service
  // that is set up for that.
  if (!bus.isConnected() || !bus.interface() || !bus.interface()->isServiceRegistered(service).value()) {
    Print(err, QString::fromLatin1(kNoDriver));
    return kExitUsage;
  }
  const QString path = QString::fromLatin1(bus::kObjectPath);
  const QString interface = QString::fromLatin1(bus::kInterface);

  if (command.action == ControlAction::kStatus) {
    QDBusMessage reply;
    const QVariantMap properties = AllProperties(bus, service, path, interface, reply);
    // The map was already read into properties, so it is the reply that tells here whether it can
    // be used.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return Refused(reply, err);
    return PrintStatus(properties, command.json, out);
  }
  if (command.action == ControlAction::kListRules || command.action == ControlAction::kAddRule ||
      command.action == ControlAction::kRemoveRule)
    return RunRulesCommand(command, bus, service, path, interface, out, err);

  // A quit asks no question: changes not saved in the window stay unsaved,
  // and the user is told so.
  const bool unsavedAtQuit =
      command.action == ControlAction::kQuit && DriverHasUnsavedChanges(bus, service, path, interface);
  if (command.action == ControlAction::kSetOnScreenFeedback ||
      command.action == ControlAction::kSetAutoSwitch) {
    const bool feedback = command.action == ControlAction::kSetOnScreenFeedback;
    QDBusMessage call = QDBusMessage::createMethodCall(
        service, path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Set"));
    // Properties.Set expects a variant as its third argument; the QDBusVariant makes the bool
    // travel as one, where a bare bool would give the call the wrong signature.
    call << interface << (feedback ? QStringLiteral("OnScreenFeedback") : QStringLiteral("AutoSwitch"))
         << QVariant::fromValue(QDBusVariant(feedback ? command.onScreenFeedback : command.autoSwitch));
    const QDBusMessage reply = bus.call(call, QDBus::Block, kCallTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage) return Refused(reply, err);
    return kExitDone;
  }

  // The actions left at this point are the ones for which MethodOf has a name.
  QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, MethodOf(command.action));
  // D-Bus matches arguments by exact type, so the slot is sent explicitly as an unsigned 32-bit
  // number.
  if (command.action == ControlAction::kSelectSlot) call << static_cast<uint>(command.slot);
  // The absolute name made above goes to the driver, not command.file, which the driver would look
  // up from its own folder.
  if (command.action == ControlAction::kExport || command.action == ControlAction::kImport) call << file;
  const QDBusMessage reply = bus.call(call, QDBus::Block, kCallTimeoutMs);
  if (reply.type() != QDBusMessage::ReplyMessage) return Refused(reply, err);
  // Said only after the driver answered the quit; if it refused, the changes are still in its
  // window and the notice would be wrong.
  if (unsavedAtQuit) {
    Print(out, QCoreApplication::translate("velmora::CommandLine",
                                           "The driver has ended; the changes not saved in its window were "
                                           "not saved.\n"));
  }
  if (command.action == ControlAction::kFactoryReset) {
    Print(out, QCoreApplication::translate("velmora::CommandLine",
                                           "Every slot and the macros are back to the factory settings, "
                                           "and applied.\n"));
  }
  return kExitDone;
}

}  // namespace velmora
