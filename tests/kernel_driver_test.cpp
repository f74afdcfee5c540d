// The real driver, velmora, on a mouse the kernel believes in: the simulated
// mouse made a HID device through /dev/uhid (velmora-uhid-mouse), found by
// the driver through hidraw and hidapi. What the kernel delivers to the
// mouse is compared byte for byte with what velmora-sim prints for the same
// files and the same presses. Runs inside a booted guest (kernel.cmake), as
// root; the driver runs on Qt's offscreen platform.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <linux/input.h>
#include <poll.h>
#include <signal.h>
#include <sys/types.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "config/mouse_config.h"
#include "device/find_mouse.h"
#include "macros/macro_record.h"
#include "platform/linux/uhid_device.h"
#include "sim/simulated_mouse.h"
#include "tests/test_support.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

// A Qt program starting in an emulated machine that other work shares.
constexpr int kStartMs = 90000;
constexpr int kReplyMs = 30000;
// The driver must end this soon after its mouse goes; it takes well under a
// second when the machine is not loaded.
constexpr int kEndMs = 30000;
constexpr std::size_t kApplyReports = 8;
constexpr uid_t kNobody = 65534;
constexpr uint8_t kVirtualKeyK = 0x4B;

const fs::path kAppDir = VELMORA_APP_DIR;

// A program with its standard streams: lines from standard output, all of
// standard error kept.
class Program {
 public:
  Program(const fs::path& program, const QStringList& arguments, const QProcessEnvironment& environment,
          std::optional<uid_t> user = std::nullopt) {
    process_.setProcessEnvironment(environment);
    if (user) {
      const uid_t id = *user;
      process_.setChildProcessModifier([id] {
        // Runs in the child before exec: only async-signal-safe calls.
        if (setgroups(0, nullptr) != 0 || setgid(id) != 0 || setuid(id) != 0) _exit(127);
      });
    }
    process_.start(QString::fromStdString(program.string()), arguments);
    started_ = process_.waitForStarted(kStartMs);
  }

  ~Program() {
    if (process_.state() == QProcess::NotRunning) return;
    process_.kill();
    process_.waitForFinished(kEndMs);
  }

  bool started() const { return started_; }

  std::optional<std::string> NextLine(int timeoutMs = kReplyMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (!process_.canReadLine()) {
      Collect();
      if (deadline.hasExpired() || process_.state() == QProcess::NotRunning) {
        if (!process_.canReadLine()) return std::nullopt;
        break;
      }
      process_.waitForReadyRead(50);
    }
    std::string line = process_.readLine().toStdString();
    if (!line.empty() && line.back() == '\n') line.pop_back();
    return line;
  }

  std::vector<std::string> NextLines(std::size_t count) {
    std::vector<std::string> lines;
    while (lines.size() < count) {
      std::optional<std::string> line = NextLine();
      if (!line) break;
      lines.push_back(*line);
    }
    return lines;
  }

  // Waits until standard error has said text.
  bool Said(const std::string& text, int timeoutMs = kStartMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (Collect().find(text) == std::string::npos) {
      if (deadline.hasExpired() || process_.state() == QProcess::NotRunning) {
        return Collect().find(text) != std::string::npos;
      }
      process_.waitForReadyRead(50);
    }
    return true;
  }

  const std::string& Collect() {
    errors_ += process_.readAllStandardError().toStdString();
    return errors_;
  }

  void Type(const std::string& line) {
    process_.write((line + "\n").c_str());
    process_.waitForBytesWritten(kReplyMs);
  }

  void Signal(int signal) { ::kill(static_cast<pid_t>(process_.processId()), signal); }

  // The exit code once the program has ended by itself within timeoutMs.
  std::optional<int> End(int timeoutMs = kEndMs) {
    // waitForFinished fails for a program that has already ended.
    if (process_.state() != QProcess::NotRunning && !process_.waitForFinished(timeoutMs)) return std::nullopt;
    Collect();
    if (process_.exitStatus() != QProcess::NormalExit) return -1;
    return process_.exitCode();
  }

 private:
  QProcess process_;
  bool started_ = false;
  std::string errors_;
};

// A copy of the build's application folder with the given config.ini and
// the given or the default macros, owned by user; and a runtime folder for the driver's
// single-instance lock.
class AppFolder {
 public:
  // macroDat empty: the default macros.
  explicit AppFolder(const std::string& configIni, uid_t user = 0, const std::string& macroDat = {}) {
    fs::copy(kAppDir, path(), fs::copy_options::recursive);
    testing::WriteFile(path() / "config.ini", configIni);
    if (macroDat.empty()) {
      fs::copy_file(testing::SourcePath("skins/defMacro.dat"), path() / "Macro.dat",
                    fs::copy_options::overwrite_existing);
    } else {
      testing::WriteFile(path() / "Macro.dat", macroDat);
    }
    fs::create_directories(runtime());
    fs::permissions(runtime(), fs::perms::owner_all, fs::perm_options::replace);
    if (user != 0) {
      for (const auto& entry : fs::recursive_directory_iterator(dir_.path())) {
        EXPECT_EQ(lchown(entry.path().c_str(), user, user), 0) << entry.path();
      }
      EXPECT_EQ(chown(dir_.path().c_str(), user, user), 0);
    }
  }

  fs::path path() const { return dir_ / "velmora"; }
  fs::path runtime() const { return dir_ / "runtime"; }

  QProcessEnvironment Environment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    // The driver speaks the language the suites check (qt_test_main.cpp).
    env.insert("VELMORA_LANG", "zh");
    env.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtime().string()));
    env.insert("HOME", QString::fromStdString(runtime().string()));
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    return env;
  }

 private:
  testing::TempDir dir_;
};

std::string ShippedConfig() {
  return testing::ReadFile(testing::SourcePath("packaging/config.ini"));
}

// A slot of its own: level 2 of four, wheel reversed, LED mode 2, button 6
// holding function code button6.
std::string SlotConfig(int button6) {
  const std::vector<std::string> lines = {"[Init]",        "CurConfig=1",   "[Config1]",
                                          "K1=1",          "K2=2",          "K3=3",
                                          "K4=5",          "K5=4",          "K6=" + std::to_string(button6),
                                          "K7=0",          "K8=0",          "K9=0",
                                          "K10=0",         "DPI_LEVEL=2",   "WHEEL_STATUS=1",
                                          "MACRO_MODE2=0", "DPI_SET1=0",    "DPI_SET_EN1=1",
                                          "DPI_SET2=1",    "DPI_SET_EN2=1", "DPI_SET3=3",
                                          "DPI_SET_EN3=1", "DPI_SET4=4",    "DPI_SET_EN4=1",
                                          "LED_STATUS=2",  "DPI_SPEED=10"};
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// Button 6 cycles the resolution level on the computer.
std::string OwnConfig() {
  return SlotConfig(kCodeDpiCycle);
}

// Button 6 (a PC-side resolution cycle in both configurations): the first
// click hands the mouse over to the driver, the second cycles.
const std::vector<std::string> kClicks = {"press 6", "release 6", "press 6", "release 6"};

struct Reference {
  std::vector<std::string> apply;
  std::string cycle;
  std::string close;
};

// What velmora-sim prints for a configuration: its apply, the cycle of the
// second click, the close report.
const Reference& SimReference(const std::string& configIni) {
  static std::map<std::string, Reference> references;
  if (const auto it = references.find(configIni); it != references.end()) return it->second;
  Reference reference;
  AppFolder folder(configIni);
  Program sim(folder.path() / "velmora-sim", {}, folder.Environment());
  EXPECT_TRUE(sim.started());
  reference.apply = sim.NextLines(kApplyReports);
  for (const std::string& click : kClicks) sim.Type(click);
  reference.cycle = sim.NextLine().value_or("(no cycle report)");
  sim.Type("close");
  reference.close = sim.NextLine().value_or("(no close report)");
  EXPECT_EQ(sim.End(), 0) << sim.Collect();
  return references.emplace(configIni, reference).first->second;
}

enum class Ending { kUnplug, kClose };

struct DriverCase {
  const char* name;
  const char* layout;
  std::string (*config)();
  Ending ending;
};

class RealDriver : public ::testing::TestWithParam<DriverCase> {};

// The driver applies the slot through the kernel, performs a PC-side
// button's function after the first-click hand-over, and ends: at once and
// without a close report when the mouse is unplugged, with the close report
// when it is closed.
TEST_P(RealDriver, AppliesHandsOverPerformsAndEnds) {
  const DriverCase& c = GetParam();
  const std::string config = c.config();
  const Reference& reference = SimReference(config);
  ASSERT_EQ(reference.apply.size(), kApplyReports);

  AppFolder folder(config);
  Program mouse(folder.path() / "velmora-uhid-mouse", {QString("--layout=") + c.layout},
                folder.Environment());
  ASSERT_TRUE(mouse.Said("plugged in")) << mouse.Collect();
  Program driver(folder.path() / "velmora", {}, folder.Environment());
  ASSERT_TRUE(driver.started());

  EXPECT_EQ(mouse.NextLines(kApplyReports), reference.apply) << driver.Collect();
  for (const std::string& click : kClicks) mouse.Type(click);
  EXPECT_EQ(mouse.NextLine(), reference.cycle) << driver.Collect();

  if (c.ending == Ending::kClose) {
    driver.Signal(SIGTERM);
    EXPECT_EQ(mouse.NextLine(), reference.close);
    EXPECT_EQ(driver.End(), 0) << driver.Collect();
    mouse.Type("unplug");
  } else {
    mouse.Type("unplug");
    EXPECT_EQ(driver.End(), 0) << "the driver did not end with its mouse\n" << driver.Collect();
    // The mouse is gone: nothing more reached it, the close report least.
    EXPECT_EQ(mouse.NextLine(1000), std::nullopt);
  }
  EXPECT_EQ(mouse.End(), 0) << mouse.Collect();
  std::cout << driver.Collect();
}

INSTANTIATE_TEST_SUITE_P(
    Kernel, RealDriver,
    ::testing::Values(DriverCase{"OneInterfaceUnplugged", "one", OwnConfig, Ending::kUnplug},
                      DriverCase{"InterfacePerCollectionUnplugged", "split", OwnConfig, Ending::kUnplug},
                      DriverCase{"OwnSlotClosed", "one", OwnConfig, Ending::kClose}),
    [](const auto& info) { return std::string(info.param.name); });

// A re-plug while the driver is ending: the start the plug caused found the
// driver still there and ended (a hidden start sees its lock; a user unit
// still active is not started again), and the driver then ended with its old
// mouse. Once it has let go of its lock, the ending driver looks for the
// mouse again, finds it back, and starts again (in the same process, which
// a user unit keeps counting as its own), applying to it.
TEST(RealDriverReplug, AMousePluggedAgainWhileTheDriverEndsIsDrivenAgain) {
  const std::string config = OwnConfig();
  const Reference& reference = SimReference(config);
  ASSERT_EQ(reference.apply.size(), kApplyReports);
  AppFolder folder(config);
  Program first(folder.path() / "velmora-uhid-mouse", {"--layout=one"}, folder.Environment());
  ASSERT_TRUE(first.Said("plugged in")) << first.Collect();
  Program driver(folder.path() / "velmora", {}, folder.Environment());
  ASSERT_TRUE(driver.started());
  ASSERT_EQ(first.NextLines(kApplyReports), reference.apply) << driver.Collect();
  // A driver that ran for less than two seconds is not started again.
  std::this_thread::sleep_for(std::chrono::seconds(2));

  // The mouse plugged in again before the driver has seen the old one go,
  // and the start that plug makes.
  Program second(folder.path() / "velmora-uhid-mouse", {"--layout=one"}, folder.Environment());
  ASSERT_TRUE(second.Said("plugged in")) << second.Collect();
  Program plugStart(folder.path() / "velmora", {"--hidden"}, folder.Environment());
  EXPECT_EQ(plugStart.End(kStartMs), 0) << plugStart.Collect();
  first.Type("unplug");
  EXPECT_EQ(first.End(), 0) << first.Collect();

  EXPECT_EQ(second.NextLines(kApplyReports), reference.apply) << driver.Collect();
  driver.Signal(SIGTERM);
  EXPECT_EQ(second.NextLine(), reference.close) << driver.Collect();
  EXPECT_EQ(driver.End(), 0) << driver.Collect();
  second.Type("unplug");
  EXPECT_EQ(second.End(), 0) << second.Collect();
}

// A mouse whose button-signal collection is missing gives the driver no
// read to fail: its removal must still end the driver.
TEST(RealDriverRemoval, EndsTheDriverOfAMouseWithoutASignalCollection) {
  const SimulatedMouse::Options lengths{};
  std::vector<uint8_t> descriptor =
      SimulatedMouse::CollectionDescriptor(SimulatedMouse::Collection::kPointer, lengths);
  const std::vector<uint8_t> write =
      SimulatedMouse::CollectionDescriptor(SimulatedMouse::Collection::kWrite, lengths);
  descriptor.insert(descriptor.end(), write.begin(), write.end());
  std::atomic<int> reports{0};
  std::string error;
  auto device = UhidDevice::Create(
      {"velmora kernel test mouse", kMouseVendorId, kMouseProductId, descriptor},
      [&](std::span<const uint8_t>) {
        ++reports;
        return true;
      },
      &error);
  ASSERT_NE(device, nullptr) << error;

  AppFolder folder(ShippedConfig());
  Program driver(folder.path() / "velmora", {}, folder.Environment());
  ASSERT_TRUE(driver.started());
  QDeadlineTimer deadline(kStartMs);
  while (reports.load() < static_cast<int>(kApplyReports) && !deadline.hasExpired()) {
    if (driver.End(50)) break;  // ended before its apply: the failure below says so
  }
  ASSERT_EQ(reports.load(), static_cast<int>(kApplyReports)) << driver.Collect();

  device->Destroy();
  EXPECT_EQ(driver.End(), 0) << "the driver did not end with its mouse\n" << driver.Collect();
}

// One macro, K pressed and released, for button 6.
std::string KMacroFile() {
  MacroRecord record;
  SetMacroName(record, u"kernel");
  record.eventCount = 2;
  record.events[0] = {kVirtualKeyK, kActionPress};
  record.events[1] = {kVirtualKeyK, kActionRelease};
  record.delayAfter[0] = 10;
  record.delayAfter[1] = 10;
  return "[Macros]\r\nmacroNum=1\r\n0=" + EncodeRecordText(record) + "\r\n";
}

// The key events an evdev node delivers within timeoutMs, as (code, value).
std::vector<std::pair<int, int>> ReadKeys(int fd, std::size_t count, int timeoutMs) {
  std::vector<std::pair<int, int>> keys;
  QDeadlineTimer deadline(timeoutMs);
  while (keys.size() < count && !deadline.hasExpired()) {
    pollfd ready{fd, POLLIN, 0};
    if (poll(&ready, 1, 100) <= 0) continue;
    input_event event{};
    while (read(fd, &event, sizeof event) == static_cast<ssize_t>(sizeof event)) {
      if (event.type == EV_KEY) keys.emplace_back(event.code, event.value);
    }
  }
  return keys;
}

// A macro button, after the first-click hand-over: the driver plays the
// macro through its uinput device, and the kernel's evdev node of that
// device delivers its keys.
TEST(RealDriverMacro, PlaysThroughTheKernelsInputDevice) {
  AppFolder folder(SlotConfig(kFirstMacroCode), 0, KMacroFile());
  Program mouse(folder.path() / "velmora-uhid-mouse", {"--layout=one"}, folder.Environment());
  ASSERT_TRUE(mouse.Said("plugged in")) << mouse.Collect();
  QProcessEnvironment environment = folder.Environment();
  environment.insert("VELMORA_INPUT", "uinput");
  Program driver(folder.path() / "velmora", {}, environment);
  ASSERT_TRUE(driver.started());
  const std::vector<std::string> apply = mouse.NextLines(kApplyReports);
  ASSERT_EQ(apply.size(), kApplyReports) << driver.Collect();
  EXPECT_EQ(apply[5], "07 10 06 1F 00 00 00 00");

  const std::string marker = "uinput device \"Velmora virtual input\" at ";
  ASSERT_TRUE(driver.Said(marker)) << driver.Collect();
  const std::string& log = driver.Collect();
  const std::size_t at = log.find(marker) + marker.size();
  const std::string node = log.substr(at, log.find(' ', at) - at);
  const int fd = open(node.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(fd, 0) << node;

  for (const std::string& click : kClicks) mouse.Type(click);
  const std::vector<std::pair<int, int>> keys = ReadKeys(fd, 2, kReplyMs);
  close(fd);
  EXPECT_EQ(keys, (std::vector<std::pair<int, int>>{{KEY_K, 1}, {KEY_K, 0}})) << driver.Collect();

  mouse.Type("unplug");
  EXPECT_EQ(driver.End(), 0) << driver.Collect();
  EXPECT_EQ(mouse.End(), 0) << mouse.Collect();
}

// A user without the udev rule: the mouse's nodes belong to root. The driver
// must say that the mouse is there but cannot be opened, and how to fix it,
// not ask for the mouse to be plugged in.
TEST(UnprivilegedDriver, SaysTheMouseIsThereButNotAccessible) {
  AppFolder folder(ShippedConfig(), kNobody);
  Program mouse(folder.path() / "velmora-uhid-mouse", {"--layout=split"}, folder.Environment());
  ASSERT_TRUE(mouse.Said("plugged in")) << mouse.Collect();
  Program driver(folder.path() / "velmora", {}, folder.Environment(), kNobody);
  ASSERT_TRUE(driver.started());
  EXPECT_TRUE(
      driver.Said("已找到【ZarvokRT-537】USB鼠标，但没有权限打开它。\n"
                  "请安装 udev 规则 packaging/70-velmora.rules"))
      << driver.Collect();
  // The message box waits for a click nobody gives; a termination request
  // closes it and the driver.
  driver.Signal(SIGTERM);
  EXPECT_EQ(driver.End(), 0) << driver.Collect();
  EXPECT_EQ(driver.Collect().find("请插入"), std::string::npos) << driver.Collect();
  // It never reached the mouse.
  EXPECT_EQ(mouse.NextLine(1000), std::nullopt);
  mouse.Type("unplug");
  EXPECT_EQ(mouse.End(), 0) << mouse.Collect();
}

}  // namespace
}  // namespace velmora

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
