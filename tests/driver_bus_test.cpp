// The running driver's D-Bus service and the velmora command-line client,
// against velmora-sim on a private session bus.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>
#include <QXmlStreamReader>
#include <optional>
#include <string>
#include <vector>

#include "config/ini_file.h"
#include "config/mouse_config.h"
#include "tests/driver_bus_test_spy.h"
#include "tests/private_bus.h"
#include "tests/sim_run.h"
#include "tests/test_support.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using testing::kCloseReport;
using testing::kDefaultApply;
using testing::SimRun;

// The bus name and the interface are the same text, the error names the tests expect start with it
// too, and the object path is that text with slashes. A rename has to reach them together.
const QString kService = QStringLiteral("org.velmora.Driver1");
const QString kPath = QStringLiteral("/org/velmora/Driver1");
const QString kInterface = QStringLiteral("org.velmora.Driver1");
// Properties are read through D-Bus's standard interface, so GetAll is addressed to this one and
// names kInterface in its argument.
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");

// The apply of shipped slot 3 (button 6 resolution down, level 1 at step 4,
// LED 0), first four bytes of each report.
const std::vector<std::string> kSlot3Apply = {"07 10 01 01", "07 10 02 02", "07 10 03 03", "07 10 05 05",
                                              "07 10 04 04", "07 10 06 1F", "07 11 00 00", "07 09 01 C0"};
// Shipped slot 2: buttons 4 and 5 copy and paste on the computer, LED 2.
const std::vector<std::string> kSlot2Apply = {"07 10 01 01", "07 10 02 02", "07 10 03 03", "07 10 05 1F",
                                              "07 10 04 1F", "07 10 06 1F", "07 11 00 00", "07 09 00 92"};

// velmora-sim started on a private session bus and found there.
class DriverBus : public ::testing::Test {
 protected:
  // The bus must run first, since the driver gets its address through the environment at start. A
  // failed ASSERT here skips the test's body, but TearDown still runs.
  void SetUp() override {
    ASSERT_FALSE(bus_.address().isEmpty()) << "dbus-daemon did not start";
    QProcessEnvironment env;
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus_.address());
    sim_.emplace(env);
    ASSERT_TRUE(sim_->Start()) << sim_->errors().toStdString();
    // Takes the eight reports of the apply made at start off the output, so that a test's first
    // NextCommands reads what the test itself caused.
    ASSERT_EQ(sim_->NextCommands(8), kDefaultApply) << sim_->errors().toStdString();
    // Qt keeps connections in a process-wide table under their names. TearDown disconnects this
    // same name; otherwise the next test would be handed the old connection, to a bus that is
    // gone.
    connection_.emplace(QDBusConnection::connectToBus(bus_.address(), QStringLiteral("driver-bus-test")));
    ASSERT_TRUE(connection_->isConnected());
    // The reports on the mouse's side do not tell whether the service name is on the bus yet, so
    // it is polled for before a test makes its first call.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return connection_->interface()->isServiceRegistered(kService).value(); },
                        testing::kReplyTimeoutMs))
        << sim_->errors().toStdString();
  }

  // sim_ is empty when SetUp stopped early, and the driver has already ended in a test that quits
  // it; in both cases there is nothing to close.
  void TearDown() override {
    if (sim_ && sim_->running()) {
      sim_->Send("close");
      // The close report has to be the next line, so a report that the test caused and did not
      // read fails here.
      EXPECT_EQ(sim_->NextLine(), std::optional<std::string>(kCloseReport));
      EXPECT_EQ(sim_->WaitForEnd(), std::optional<int>(0)) << sim_->errors().toStdString();
    }
    // Qt closes a named connection once its last QDBusConnection object is gone, so this handle is
    // dropped before the disconnect.
    connection_.reset();
    QDBusConnection::disconnectFromBus(QStringLiteral("driver-bus-test"));
  }

  // A refusal comes back as a message of type ErrorMessage, not as a failure here, so callers
  // check type() or errorName(). Blocking without turning the event loop is possible because the
  // driver answers from a process of its own; change signals are handled when a later wait turns
  // the loop.
  QDBusMessage Call(const QString& method, const QVariantList& args = {}) {
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, method);
    call.setArguments(args);
    return connection_->call(call, QDBus::Block, testing::kReplyTimeoutMs);
  }

  // A failed call gives an empty map, in which CurrentSlot reads as 0, a number no slot has.
  QVariantMap Properties() {
    QDBusMessage call =
        QDBusMessage::createMethodCall(kService, kPath, kProperties, QStringLiteral("GetAll"));
    call << kInterface;
    const QDBusMessage reply = connection_->call(call, QDBus::Block, testing::kReplyTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return {};
    // The reply's map arrives still packed as a QDBusArgument and is unpacked here. Simple values
    // inside it become plain variants, but the array of DPI steps stays packed.
    QVariantMap properties = qdbus_cast<QVariantMap>(reply.arguments().front().value<QDBusArgument>());
    // As a list, so that two readings compare.
    properties.insert(QStringLiteral("DpiSteps"), QVariant::fromValue(Steps(properties.value("DpiSteps"))));
    return properties;
  }

  // Takes both forms of the step list: the packed one that a reply or a signal carries, and the
  // unpacked one that Properties() has put in its place. Callers need not know which they hold.
  static QList<uint> Steps(const QVariant& value) {
    if (value.canConvert<QDBusArgument>()) return qdbus_cast<QList<uint>>(value.value<QDBusArgument>());
    return value.value<QList<uint>>();
  }

  // velmora itself as the client, with the private bus as its session bus
  // and no display.
  struct ClientRun {
    // Stays -1 when the client did not start, ran out of time or crashed, so such a run matches
    // neither 0, 1 nor 2.
    int exitCode = -1;
    QString out, err;
  };
  // Runs the client to its end and collects both outputs. With an empty folder it inherits the
  // test's working directory; a folder matters for relative file names on the command line.
  ClientRun Client(const QStringList& args, bool withBus = true, const QString& folder = {}) {
    QProcess client;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    if (withBus)
      env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus_.address());
    else
      env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent/bus"));
    client.setProcessEnvironment(env);
    if (!folder.isEmpty()) client.setWorkingDirectory(folder);
    client.start(QStringLiteral(VELMORA_APP_DIR "/velmora"), args);
    ClientRun run;
    // waitForFinished is also false for a program that could not be started, and after a crash the
    // exit code means nothing, so run is returned as it was made.
    if (!client.waitForFinished(testing::kStartTimeoutMs) || client.exitStatus() != QProcess::NormalExit)
      return run;
    run.exitCode = client.exitCode();
    run.out = QString::fromUtf8(client.readAllStandardOutput());
    run.err = QString::fromUtf8(client.readAllStandardError());
    return run;
  }

  // Members are destroyed in reverse order, so the bus, declared first, outlives both the driver
  // and the connection that use it.
  testing::PrivateBus bus_;
  std::optional<SimRun> sim_;
  std::optional<QDBusConnection> connection_;
  testing::TempDir files_;
};

TEST_F(DriverBus, SelectSlotAppliesItAndABadSlotChangesNothing) {
  // Made before the call, so that the change signal the call causes finds the spy already
  // listening.
  PropertySpy spy(*connection_, kService, kPath);
  const QDBusMessage reply = Call(QStringLiteral("SelectSlot"), {3u});
  ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
  EXPECT_EQ(sim_->NextCommands(8), kSlot3Apply) << sim_->errors().toStdString();
  EXPECT_EQ(Properties().value(QStringLiteral("CurrentSlot")).toUInt(), 3u);
  // The selection is also saved: the driver's config.ini names slot 3 as the current one.
  EXPECT_EQ(ini::ReadString(sim_->folder() / "config.ini", "Init", "CurConfig", 5), "3");
  ASSERT_TRUE(spy.WaitFor(QStringLiteral("CurrentSlot"), 3u));
  // Slot 3 stands at level 1, counted from 0, which in this list is step 4.
  EXPECT_EQ(Steps(spy.Last(QStringLiteral("DpiSteps"))), (QList<uint>{2, 4, 0, 1}));

  // 0 and 6 are the nearest numbers outside the slots 1 to 5, where a check off by one would show;
  // 9 is well beyond.
  for (const uint slot : {0u, 6u, 9u}) {
    const QDBusMessage refused = Call(QStringLiteral("SelectSlot"), {slot});
    EXPECT_EQ(refused.errorName(), QStringLiteral("org.velmora.Driver1.Error.InvalidSlot"));
    EXPECT_TRUE(refused.errorMessage().contains(QString::number(slot)))
        << refused.errorMessage().toStdString();
  }
  // Nothing may come out for 700 ms. This is read after the three refusals, so a report caused by
  // one of them would be found here.
  EXPECT_EQ(sim_->NextLine(700), std::nullopt);
  EXPECT_EQ(Properties().value(QStringLiteral("CurrentSlot")).toUInt(), 3u);
}

TEST_F(DriverBus, NextSlotAfterFiveIsOne) {
  // Slot 5 is the last one, from which NextSlot has to wrap. Its reports are merely counted, but
  // they must be read, or the next NextCommands would return them in place of slot 1's.
  ASSERT_EQ(Call(QStringLiteral("SelectSlot"), {5u}).type(), QDBusMessage::ReplyMessage);
  ASSERT_EQ(sim_->NextCommands(8).size(), 8u);
  const QDBusMessage reply = Call(QStringLiteral("NextSlot"));
  ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
  EXPECT_EQ(sim_->NextCommands(8), kDefaultApply);  // shipped slot 1
  EXPECT_EQ(Properties().value(QStringLiteral("CurrentSlot")).toUInt(), 1u);
}

// Shipped slot 4 gives button 4 resolution up, from level 1; the press is
// handled on the executor's thread and published from the window's.
TEST_F(DriverBus, AButtonsDpiUpIsPublished) {
  // The slot is applied and its eight reports are read first, so that the next line can be taken
  // for the button's own report.
  ASSERT_EQ(Call(QStringLiteral("SelectSlot"), {4u}).type(), QDBusMessage::ReplyMessage);
  ASSERT_EQ(sim_->NextCommands(8).size(), 8u);
  EXPECT_EQ(Properties().value(QStringLiteral("DpiLevel")).toUInt(), 1u);
  PropertySpy spy(*connection_, kService, kPath);
  sim_->Send("release 4");  // the click the apply asks for
  sim_->Send("press 4");
  const std::optional<std::string> report = sim_->NextLine();
  ASSERT_TRUE(report.has_value()) << sim_->errors().toStdString();
  // Eight characters are three bytes in hex with the spaces between them. The third byte follows
  // the level: 01 in slot 3's apply at level 1, 02 here after one step up from 1. The fourth byte
  // is left open.
  EXPECT_EQ(report->substr(0, 8), "07 09 02");
  sim_->Send("release 4");
  // The report can come out before the window's thread has published the new level, so the signal
  // is awaited before the property is read.
  EXPECT_TRUE(spy.WaitFor(QStringLiteral("DpiLevel"), 2u));
  EXPECT_EQ(Properties().value(QStringLiteral("DpiLevel")).toUInt(), 2u);
}

// State is compared in two ways around the refused imports: by the text of an export made before
// and one made after, and by the published properties. The same exported file then serves, with
// one value changed, as the sound file.
TEST_F(DriverBus, ImportOfADamagedFileIsRefusedAndChangesNothing) {
  const fs::path before = files_ / "before.ini", after = files_ / "after.ini",
                 damaged = files_ / "damaged.ini";
  ASSERT_EQ(Call(QStringLiteral("Export"), {QString::fromStdString(before.string())}).type(),
            QDBusMessage::ReplyMessage);
  const QVariantMap properties = Properties();
  // An export cut short: the file ends in the middle of its section.
  const std::string exported = testing::ReadFile(before);
  // The cut falls just before the first DPI_SET3, so the keys ahead of it are still well formed.
  // Were that key not in the export, find would give npos, substr would copy the whole text, and
  // the refusal expected below would not come.
  testing::WriteFile(damaged, exported.substr(0, exported.find("DPI_SET3")));

  for (const fs::path& file : {damaged, files_ / "missing.ini"}) {
    const QDBusMessage refused = Call(QStringLiteral("Import"), {QString::fromStdString(file.string())});
    EXPECT_EQ(refused.errorName(), QStringLiteral("org.velmora.Driver1.Error.FileError"));
    EXPECT_TRUE(refused.errorMessage().contains(QString::fromStdString(file.string())))
        << refused.errorMessage().toStdString();
  }
  // The name without a folder gets the same error, although a damaged.ini exists in the test's
  // folder. Turning a relative name into a full path is the command-line client's part.
  const QDBusMessage relative = Call(QStringLiteral("Import"), {QStringLiteral("damaged.ini")});
  EXPECT_EQ(relative.errorName(), QStringLiteral("org.velmora.Driver1.Error.FileError"));

  ASSERT_EQ(Call(QStringLiteral("Export"), {QString::fromStdString(after.string())}).type(),
            QDBusMessage::ReplyMessage);
  EXPECT_EQ(testing::ReadFile(after), exported);
  EXPECT_EQ(Properties(), properties);
  // Checked before the sound import, so that a report caused by a refused one is not mistaken for
  // part of the Apply that follows.
  EXPECT_EQ(sim_->NextLine(700), std::nullopt);

  // A sound file is taken; Apply then sends it.
  ini::WriteString(before, "Config7", "LED_STATUS", "3", testing::TestFiles());
  ASSERT_EQ(Call(QStringLiteral("Import"), {QString::fromStdString(before.string())}).type(),
            QDBusMessage::ReplyMessage);
  ASSERT_EQ(Call(QStringLiteral("Apply")).type(), QDBusMessage::ReplyMessage);
  const std::vector<std::string> applied = sim_->NextCommands(8);
  ASSERT_EQ(applied.size(), 8u);
  // The last digit follows the LED_STATUS written above: 93 for 3, as shipped slot 2 with LED 2
  // ends in 92. This shows that the imported value, and not the old one, reached the mouse.
  EXPECT_EQ(applied.back(), "07 09 00 93");
}

// A FIFO would hold the driver (window, tray, bus and shutdown) until someone
// wrote into it, /dev/zero would fill its memory, and a huge file is no
// settings file: each is refused at once, and the driver goes on answering.
TEST_F(DriverBus, ImportOfAFifoADeviceOrAHugeFileIsRefusedAtOnce) {
  const fs::path fifo = files_ / "fifo.ini", huge = files_ / "huge.ini";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  testing::WriteFile(huge, "[Config7]\r\n");
  // The file is grown without writing its contents, so it takes next to no disk space. 1 << 30 is
  // 1073741824, the number of bytes the refusal has to name.
  fs::resize_file(huge, std::uintmax_t{1} << 30);  // sparse
  const QVariantMap properties = Properties();
  // The three cases need two different checks: a FIFO and a device do not show by their size that
  // they would block or run on without end, so their type decides, while the huge file is a
  // regular one and fails by its size.
  const struct {
    fs::path file;
    QString why;
  } cases[] = {{fifo, QStringLiteral("not a regular file")},
               {"/dev/zero", QStringLiteral("not a regular file")},
               {huge, QStringLiteral("1073741824 bytes")}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file.string());
    const QDBusMessage refused = Call(QStringLiteral("Import"), {QString::fromStdString(c.file.string())});
    // The error's name also proves the "at once": had the driver hung on the file, the call would
    // have ended by its timeout, with an error name of D-Bus's own.
    EXPECT_EQ(refused.errorName().toStdString(), "org.velmora.Driver1.Error.FileError")
        << refused.errorMessage().toStdString();
    EXPECT_TRUE(refused.errorMessage().contains(QString::fromStdString(c.file.string())) &&
                refused.errorMessage().contains(c.why))
        << refused.errorMessage().toStdString();
    // Reading the properties after each refusal shows that the driver still answers; without a
    // reply the map would be empty.
    EXPECT_EQ(Properties(), properties);
  }
  EXPECT_EQ(sim_->NextLine(700), std::nullopt);
}

// One driver serves the whole test and the steps build on each other: the slot chosen first is
// what the status and the export show later. Quit has to come after the steps that need a driver,
// and the last status call relies on it.
TEST_F(DriverBus, TheCommandLineClient) {
  const ClientRun slot = Client({QStringLiteral("--slot"), QStringLiteral("2")});
  EXPECT_EQ(slot.exitCode, 0) << slot.err.toStdString();
  EXPECT_EQ(sim_->NextCommands(8), kSlot2Apply);

  const ClientRun status = Client({QStringLiteral("--status"), QStringLiteral("--json")});
  ASSERT_EQ(status.exitCode, 0) << status.err.toStdString();
  QJsonParseError error;
  const QJsonObject json = QJsonDocument::fromJson(status.out.toUtf8(), &error).object();
  // The whole output must be one JSON document; a stray line of text before or after it would be a
  // parse error.
  ASSERT_EQ(error.error, QJsonParseError::NoError) << status.out.toStdString();
  const QVariantMap p = Properties();
  EXPECT_EQ(json.value(QStringLiteral("slot")).toInteger(), p.value(QStringLiteral("CurrentSlot")).toUInt());
  EXPECT_EQ(json.value(QStringLiteral("slot")).toInteger(), 2);
  EXPECT_EQ(json.value(QStringLiteral("dpiLevel")).toInteger(), p.value(QStringLiteral("DpiLevel")).toUInt());
  // JSON numbers are converted back to the D-Bus type, so that the list can be compared with the
  // property itself.
  QList<uint> steps;
  for (const QJsonValue step : json.value(QStringLiteral("dpiSteps")).toArray())
    steps << static_cast<uint>(step.toInteger());
  EXPECT_EQ(steps, Steps(p.value(QStringLiteral("DpiSteps"))));
  EXPECT_EQ(json.value(QStringLiteral("ledMode")).toInteger(), p.value(QStringLiteral("LedMode")).toUInt());
  EXPECT_EQ(json.value(QStringLiteral("connected")).toBool(), true);
  EXPECT_EQ(json.value(QStringLiteral("version")).toString(), p.value(QStringLiteral("Version")).toString());
  EXPECT_FALSE(json.value(QStringLiteral("version")).toString().isEmpty());

  const ClientRun human = Client({QStringLiteral("--status")});
  EXPECT_EQ(human.exitCode, 0);
  EXPECT_TRUE(human.out.contains(QStringLiteral("slot: 2\n"))) << human.out.toStdString();
  // As the window shows it: levels from 1, resolutions, the light's name.
  const int level = static_cast<int>(p.value(QStringLiteral("DpiLevel")).toUInt());
  // The property counts levels from 0, which is also the index into steps; the text counts from 1.
  // With the steps 2, 4, 0, 1 and level 1, the client would say level 2 of 4 and give the
  // resolution of step 4.
  const int dpi = StepToResolution(static_cast<int>(steps.value(level)));
  EXPECT_TRUE(human.out.contains(QStringLiteral("DPI level: %1 of 4, %2 DPI").arg(level + 1).arg(dpi)))
      << human.out.toStdString();
  EXPECT_TRUE(human.out.contains(QStringLiteral("light: "))) << human.out.toStdString();
  EXPECT_EQ(json.value(QStringLiteral("dpi")).toInt(), dpi);
  EXPECT_EQ(json.value(QStringLiteral("editedSlot")).toInteger(), 2);

  // A relative file is the client's, not the driver's.
  const ClientRun exported = Client({QStringLiteral("--export"), QStringLiteral("mine.ini")}, true,
                                    QString::fromStdString(files_.path().string()));
  EXPECT_EQ(exported.exitCode, 0) << exported.err.toStdString();
  // The file is found in the folder the client ran in, not in the driver's, so the client passed
  // on a full path.
  EXPECT_EQ(ini::ReadString(files_ / "mine.ini", "Config7", "K4", 5), "31");

  // Exit code 1 stands for a well-formed command that was refused; 2 for a command line that is
  // wrong in itself, or for no driver to ask.
  const ClientRun refused = Client({QStringLiteral("--slot"), QStringLiteral("9")});
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_TRUE(refused.err.startsWith(QStringLiteral("velmora: there is no slot 9")))
      << refused.err.toStdString();
  const ClientRun usage = Client({QStringLiteral("--slot"), QStringLiteral("two")});
  EXPECT_EQ(usage.exitCode, 2);
  EXPECT_TRUE(usage.err.contains(QStringLiteral("--slot needs a number"))) << usage.err.toStdString();

  // Quit runs the close sequence, and the client still gets its answer.
  const ClientRun quit = Client({QStringLiteral("--quit")});
  EXPECT_EQ(quit.exitCode, 0) << quit.err.toStdString();
  // The close report and the end are taken here, and TearDown then finds no running driver and
  // skips its own close.
  EXPECT_EQ(sim_->NextLine(), std::optional<std::string>(kCloseReport));
  EXPECT_EQ(sim_->WaitForEnd(), std::optional<int>(0));

  // The bus is still up at this point and merely has no driver on it; the test at the end of the
  // file covers having no bus either.
  const ClientRun none = Client({QStringLiteral("--status")});
  EXPECT_EQ(none.exitCode, 2);
  EXPECT_TRUE(none.err.contains(QStringLiteral("no driver is running"))) << none.err.toStdString();
}

// The application slot rules from the command line: listed (also as JSON),
// added after the others with APP's prefix choosing how the rule matches,
// removed by the number the list shows, and the driver's refusals passed on
// as exit code 1 with the rules file as it was.
TEST_F(DriverBus, TheCommandLineListsAddsAndRemovesApplicationSlotRules) {
  // The rules live in a file of their own in the driver's folder, beside config.ini.
  const fs::path rulesFile = sim_->folder() / "app-slots.conf";
  const ClientRun none = Client({QStringLiteral("--rules")});
  EXPECT_EQ(none.exitCode, 0) << none.err.toStdString();
  EXPECT_TRUE(none.out.contains(QStringLiteral("application slots: on\n"))) << none.out.toStdString();
  EXPECT_TRUE(none.out.contains(QStringLiteral("no rules"))) << none.out.toStdString();

  const ClientRun steam =
      Client({QStringLiteral("--add-rule"), QStringLiteral("steam"), QStringLiteral("2")});
  EXPECT_EQ(steam.exitCode, 0) << steam.err.toStdString();
  EXPECT_EQ(steam.out, QStringLiteral("Rule 1 added: slot 2 while application steam is in front.\n"));
  // The other spelling of the option, with an equals sign, and a text with a space in it: the
  // option's value is one argument, so the space belongs to the path and 4 is still the slot.
  const ClientRun game = Client({QStringLiteral("--add-rule=exe:/usr/games/super tux"), QStringLiteral("4")});
  EXPECT_EQ(game.exitCode, 0) << game.err.toStdString();
  const ClientRun title =
      Client({QStringLiteral("--add-rule"), QStringLiteral("title:Editor"), QStringLiteral("3")});
  EXPECT_EQ(title.exitCode, 0) << title.err.toStdString();
  // A rule's line holds on or off, the slot, the kind of match and then the text. The text stands
  // last, so the space in "super tux" needs no quoting. Without a prefix the kind is app.
  const std::string rulesText = testing::ReadFile(rulesFile);
  EXPECT_TRUE(
      rulesText.ends_with("velmora-app-slots 1\nauto-switch on\non 2 app steam\n"
                          "on 4 exe /usr/games/super tux\non 3 title Editor\n"))
      << rulesText;

  const ClientRun listed = Client({QStringLiteral("--rules")});
  EXPECT_TRUE(
      listed.out.contains(QStringLiteral(" 2. on  slot 4 while program /usr/games/super tux is in front\n")))
      << listed.out.toStdString();
  EXPECT_TRUE(listed.out.contains(QStringLiteral("slot when no rule matches: 1\n")))
      << listed.out.toStdString();
  const ClientRun json = Client({QStringLiteral("--rules"), QStringLiteral("--json")});
  const QJsonObject object = QJsonDocument::fromJson(json.out.toUtf8()).object();
  EXPECT_TRUE(object.value(QStringLiteral("autoSwitch")).toBool());
  const QJsonArray rules = object.value(QStringLiteral("rules")).toArray();
  // Has to hold before rules[2] is read. The index counts from 0, so that is the title rule,
  // number 3 for the user.
  ASSERT_EQ(rules.size(), 3) << json.out.toStdString();
  EXPECT_EQ(rules[2].toObject().value(QStringLiteral("match")).toString(), QStringLiteral("title"));
  EXPECT_EQ(rules[2].toObject().value(QStringLiteral("slot")).toInt(), 3);

  // Refused: nothing changes.
  const std::string before = testing::ReadFile(rulesFile);
  const ClientRun badSlot =
      Client({QStringLiteral("--add-rule"), QStringLiteral("calc"), QStringLiteral("9")});
  EXPECT_EQ(badSlot.exitCode, 1);
  // Rules are numbered from 1 and a new one goes to the end, so after three rules the refused one
  // is called rule 4 although it was not added.
  EXPECT_TRUE(badSlot.err.startsWith(QStringLiteral("velmora: rule 4: "))) << badSlot.err.toStdString();
  const ClientRun noSuch = Client({QStringLiteral("--remove-rule"), QStringLiteral("7")});
  EXPECT_EQ(noSuch.exitCode, 1);
  EXPECT_TRUE(noSuch.err.contains(QStringLiteral("there is no rule 7 (there are 3")))
      << noSuch.err.toStdString();
  EXPECT_EQ(testing::ReadFile(rulesFile), before);

  const ClientRun removed = Client({QStringLiteral("--remove-rule"), QStringLiteral("1")});
  EXPECT_EQ(removed.exitCode, 0) << removed.err.toStdString();
  EXPECT_EQ(removed.out, QStringLiteral("Rule 1 removed: slot 2 while application steam is in front.\n"));
  // The two rules left keep their order and move up: the program rule, 2 in the list before, is
  // now 1.
  EXPECT_TRUE(testing::ReadFile(rulesFile).ends_with(
      "velmora-app-slots 1\nauto-switch on\non 4 exe /usr/games/super tux\non 3 title Editor\n"));
}

// D-Bus carries text as UTF-8 only: a file name whose bytes are not UTF-8
// (here Latin-1 "café.ini") would reach the driver as another name. The
// client refuses it and no file is written; before, "caf\xEF\xBF\xBD.ini"
// was, and the command said it was done.
TEST_F(DriverBus, TheClientRefusesAFileNameThatIsNotUtf8) {
  // A folder of its own, so that the check for emptiness at the end is not upset by other files;
  // the client runs in it, and a file exported under any name would land there.
  const fs::path folder = files_ / "exports";
  fs::create_directories(folder);
  for (const char* option : {"--export", "--import"}) {
    SCOPED_TRACE(option);
    QProcess client;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus_.address());
    client.setProcessEnvironment(env);
    client.setWorkingDirectory(QString::fromStdString(folder.string()));
    // The name's bytes go through a shell: QProcess takes arguments as text.
    client.start(QStringLiteral("sh"),
                 {QStringLiteral("-c"), QStringLiteral("exec \"$0\" $1 \"$(printf 'caf\\351.ini')\""),
                  QStringLiteral(VELMORA_APP_DIR "/velmora"), QString::fromLatin1(option)});
    ASSERT_TRUE(client.waitForFinished(testing::kStartTimeoutMs));
    const QString err = QString::fromUtf8(client.readAllStandardError());
    // The shell replaces itself with velmora through exec, so this exit code is velmora's own.
    EXPECT_EQ(client.exitCode(), 2) << err.toStdString();
    // The octal 351 given to printf is 3*64 + 5*8 + 1 = 233, or E9 in hex, and the message has to
    // show the byte in that form, since it cannot be printed as UTF-8.
    EXPECT_TRUE(err.contains(QStringLiteral("caf\\xE9.ini")) && err.contains(QStringLiteral("UTF-8")))
        << err.toStdString();
  }
  EXPECT_TRUE(fs::is_empty(folder));
  EXPECT_EQ(sim_->NextLine(700), std::nullopt);
}

// The interface as the running driver describes it, element by element and
// attribute by attribute; comments and layout do not count.
QStringList Canonical(const QString& xml) {
  // Flattens the interface into a list of start and end items, which makes two descriptions
  // comparable with ==. Order of elements counts: the same methods in another order give a
  // different list. Malformed XML ends the loop early and leaves a shorter list.
  QStringList items;
  QXmlStreamReader reader(xml);
  bool inside = false;
  int depth = 0;
  while (!reader.atEnd()) {
    reader.readNext();
    if (reader.isStartElement()) {
      if (!inside && reader.name() == QLatin1String("interface") &&
          reader.attributes().value(QLatin1String("name")) == kInterface)
        inside = true;
      // Skips what stands outside kInterface, such as the enclosing node and the standard
      // interfaces that a running service describes as well.
      if (!inside) continue;
      ++depth;
      QStringList attributes;
      for (const QXmlStreamAttribute& a : reader.attributes())
        attributes << a.name().toString() + '=' + a.value().toString();
      // The order of attributes means nothing in XML, so name before type and type before name
      // must give the same item.
      attributes.sort();
      items << '<' + reader.name().toString() + ' ' + attributes.join(' ');
    } else if (reader.isEndElement() && inside) {
      items << "</" + reader.name().toString();
      // The interface element itself counts as 1, a method in it as 2, an argument as 3; the count
      // is back at 0 at the interface's own end. An element closed in its own tag still yields an
      // end here, so both ways of writing it compare equal.
      if (--depth == 0) inside = false;
    }
  }
  return items;
}

TEST_F(DriverBus, IntrospectionMatchesTheInstalledInterfaceFile) {
  // The file as installed: this build's install rules into a scratch prefix.
  const fs::path prefix = files_ / "prefix";
  // Going through the real install rules also proves that the file is installed at the expected
  // place. A result other than 0 includes cmake not starting or crashing.
  ASSERT_EQ(QProcess::execute(QStringLiteral(VELMORA_CMAKE_COMMAND),
                              {QStringLiteral("--install"), QStringLiteral(VELMORA_BINARY_DIR),
                               QStringLiteral("--prefix"), QString::fromStdString(prefix.string())}),
            0);
  const fs::path installed = prefix / "share/dbus-1/interfaces/org.velmora.Driver1.xml";
  ASSERT_TRUE(fs::exists(installed));

  // The description comes from an independent D-Bus tool asking the live service, so it shows what
  // other programs on the bus would see.
  QProcess gdbus;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus_.address());
  gdbus.setProcessEnvironment(env);
  gdbus.start(QStringLiteral("gdbus"),
              {QStringLiteral("introspect"), QStringLiteral("--session"), QStringLiteral("--dest"), kService,
               QStringLiteral("--object-path"), kPath, QStringLiteral("--xml")});
  ASSERT_TRUE(gdbus.waitForFinished(testing::kReplyTimeoutMs));
  ASSERT_EQ(gdbus.exitCode(), 0) << gdbus.readAllStandardError().toStdString();
  const QStringList running = Canonical(QString::fromUtf8(gdbus.readAllStandardOutput()));
  const QStringList file = Canonical(QString::fromStdString(testing::ReadFile(installed)));
  // Two empty lists would be equal, so a file without the interface must fail on its own.
  EXPECT_FALSE(file.isEmpty());
  EXPECT_EQ(running, file) << running.join('\n').toStdString();
}

}  // namespace
}  // namespace velmora

// The client run with neither a driver nor a bus nor a display.
TEST(VelmoraClient, WithoutADriverHelpAndVersionWorkAndControlSaysSo) {
  // The ASSERT inside leaves the lambda alone, not the test, so after a run that did not finish
  // the others still take place. toError picks the stream that must hold the text: answers that
  // were asked for go to standard output, complaints to standard error.
  const auto run = [](const QStringList& args, int expected, const QString& text, bool toError) {
    QProcess client;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    // An address that leads nowhere is set, instead of the variable being removed, because a D-Bus
    // library may look for the user's real session bus when it is unset.
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent/bus"));
    client.setProcessEnvironment(env);
    client.start(QStringLiteral(VELMORA_APP_DIR "/velmora"), args);
    ASSERT_TRUE(client.waitForFinished(velmora::testing::kStartTimeoutMs));
    EXPECT_EQ(client.exitCode(), expected) << args.join(' ').toStdString();
    const QString out =
        QString::fromUtf8(toError ? client.readAllStandardError() : client.readAllStandardOutput());
    EXPECT_TRUE(out.contains(text)) << out.toStdString();
  };
  // Help and version have to succeed without reaching a bus. The last two fail with the same code
  // for different reasons: one finds no driver, the other is not a known option.
  run({QStringLiteral("--help")}, 0, QStringLiteral("--status --json"), false);
  run({QStringLiteral("--version")}, 0, QStringLiteral("velmora " VELMORA_VERSION), false);
  run({QStringLiteral("--apply")}, 2, QStringLiteral("no driver is running"), true);
  run({QStringLiteral("--frobnicate")}, 2, QStringLiteral("unknown option --frobnicate"), true);
}
