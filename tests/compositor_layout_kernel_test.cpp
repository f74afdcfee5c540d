// The real driver on a real Wayland compositor, in a booted guest
// (kernel.cmake): velmora on the simulated mouse made a kernel HID device
// (velmora-uhid-mouse) sends its keys through its uinput device; sway reads
// that device through libinput and gives the keys to wev, a Wayland client
// that prints the symbols it receives. The keyboard layout is switched with
// swaymsg while the driver runs; Select all, Undo, the shipped default macro
// and a macro of letters and digits must type what they type on Windows on
// that layout, and every key pressed must come up again.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QThread>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "config/mouse_config.h"
#include "macros/macro_record.h"
#include "tests/test_support.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

constexpr int kStartMs = 120000;
constexpr int kReplyMs = 30000;
constexpr std::size_t kApplyReports = 8;

const fs::path kAppDir = VELMORA_APP_DIR;

class Program {
 public:
  Program(const fs::path& program, const QStringList& arguments, const QProcessEnvironment& environment) {
    process_.setProcessEnvironment(environment);
    process_.start(QString::fromStdString(program.string()), arguments);
    started_ = process_.waitForStarted(kStartMs);
  }
  ~Program() {
    if (process_.state() == QProcess::NotRunning) return;
    process_.kill();
    process_.waitForFinished(kReplyMs);
  }
  bool started() const { return started_; }

  // Waits until standard error has said text `times` times.
  bool Said(const std::string& text, int times = 1, int timeoutMs = kStartMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (Count(text) < times) {
      if (deadline.hasExpired() || process_.state() == QProcess::NotRunning) return Count(text) >= times;
      process_.waitForReadyRead(50);
    }
    return true;
  }
  const std::string& Collect() {
    errors_ += process_.readAllStandardError().toStdString();
    return errors_;
  }
  // Lines of standard output.
  std::size_t OutputLines(std::size_t count, int timeoutMs = kStartMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (lines_ < count && !deadline.hasExpired() && process_.state() != QProcess::NotRunning) {
      if (!process_.canReadLine()) {
        process_.waitForReadyRead(50);
        continue;
      }
      process_.readLine();
      ++lines_;
    }
    return lines_;
  }
  void Type(const std::string& line) {
    process_.write((line + "\n").c_str());
    process_.waitForBytesWritten(kReplyMs);
  }

 private:
  int Count(const std::string& text) {
    const std::string& all = Collect();
    int count = 0;
    for (std::size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + 1)) ++count;
    return count;
  }

  QProcess process_;
  bool started_ = false;
  std::string errors_;
  std::size_t lines_ = 0;
};

struct KeySeen {
  std::string symbol;
  bool pressed;
  bool operator==(const KeySeen&) const = default;
};

std::ostream& operator<<(std::ostream& out, const KeySeen& key) {
  return out << (key.pressed ? "+" : "-") << key.symbol;
}

// The keys wev printed, in order: "[14:     wl_keyboard] key: ...; state: 1
// (pressed)" and on the next line "sym: a (97), ...". wev binds two
// keyboards and prints each key for both: only the first object counts.
std::vector<KeySeen> WevKeys(const fs::path& log) {
  std::istringstream lines(testing::ReadFile(log));
  std::vector<KeySeen> keys;
  std::string object;
  enum { kNone, kPressed, kReleased } pending = kNone;
  for (std::string line; std::getline(lines, line);) {
    const std::size_t key = line.find("wl_keyboard] key:");
    if (key != std::string::npos) {
      const std::size_t open = line.find('[');
      const std::string id = line.substr(open, line.find(':', open) - open);
      if (object.empty()) object = id;
      pending = kNone;
      if (id == object) pending = line.find("(pressed)") != std::string::npos ? kPressed : kReleased;
      continue;
    }
    const std::size_t sym = line.find("sym: ");
    if (pending != kNone && sym != std::string::npos) {
      std::istringstream rest(line.substr(sym + 5));
      std::string name;
      rest >> name;
      keys.push_back({name, pending == kPressed});
      pending = kNone;
    }
  }
  return keys;
}

// The presses alone.
std::vector<std::string> Pressed(const std::vector<KeySeen>& keys) {
  std::vector<std::string> pressed;
  for (const KeySeen& key : keys) {
    if (key.pressed) pressed.push_back(key.symbol);
  }
  return pressed;
}

// Every press has its release, in any order; nothing stays down.
bool AllReleased(const std::vector<KeySeen>& keys) {
  std::map<std::string, int> down;
  for (const KeySeen& key : keys) down[key.symbol] += key.pressed ? 1 : -1;
  for (const auto& [symbol, count] : down) {
    if (count != 0) return false;
  }
  return true;
}

struct Desktop {
  fs::path out;
  std::map<std::string, std::string> env;
  bool up = false;
};

Desktop& TheDesktop() {
  static Desktop desktop;
  return desktop;
}

void Swaymsg(const std::string& command) {
  const Desktop& desktop = TheDesktop();
  const std::string line = "SWAYSOCK=" + desktop.env.at("SWAYSOCK") + " swaymsg '" + command + "' >/dev/null";
  // Its exit status is left alone: under emulation sway may take longer
  // than swaymsg waits for the reply (3 s) to compile the new keymap, and
  // applies it all the same. What counts is that the driver follows.
  [[maybe_unused]] const int status = std::system(line.c_str());
}

// The shipped default macro "全选并复制" (select all and copy) of
// defMacro.dat.
MacroRecord SelectAllAndCopy() {
  std::istringstream lines(testing::ReadFile(testing::SourcePath("skins/defMacro.dat")));
  for (std::string line; std::getline(lines, line);) {
    const std::size_t equals = line.find('=');
    if (equals == std::string::npos || line.rfind("macroNum", 0) == 0) continue;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const MacroRecord record = DecodeRecordText(line.substr(equals + 1));
    if (MacroName(record) == u"全选并复制") return record;
  }
  ADD_FAILURE() << "defMacro.dat holds no macro 全选并复制";
  return {};
}

constexpr uint8_t kLettersMacro[] = {0x41, 0x5A, 0x51, 0x57, 0x4D, 0x31};  // A Z Q W M 1

// The default macro, and a macro typing A Z Q W M 1.
std::string MacroFile() {
  MacroRecord letters;
  SetMacroName(letters, u"letters");
  for (uint8_t key : kLettersMacro) {
    letters.events[letters.eventCount] = {key, kActionPress};
    letters.delayAfter[letters.eventCount++] = 10;
    letters.events[letters.eventCount] = {key, kActionRelease};
    letters.delayAfter[letters.eventCount++] = 10;
  }
  return "[Macros]\r\nmacroNum=2\r\n0=" + EncodeRecordText(SelectAllAndCopy()) +
         "\r\n1=" + EncodeRecordText(letters) + "\r\n";
}

// Buttons 3 to 6: Select all, Undo, the default macro, the letters macro.
std::string Config() {
  const std::vector<std::string> lines = {"[Init]",
                                          "CurConfig=1",
                                          "[Config1]",
                                          "K1=1",
                                          "K2=2",
                                          "K3=" + std::to_string(kCodeSelectAll),
                                          "K4=" + std::to_string(kCodeUndo),
                                          "K5=" + std::to_string(kFirstMacroCode),
                                          "K6=" + std::to_string(kFirstMacroCode + 1),
                                          "K7=0",
                                          "K8=0",
                                          "K9=0",
                                          "K10=0",
                                          "DPI_LEVEL=2",
                                          "WHEEL_STATUS=0",
                                          "MACRO_MODE2=0",
                                          "DPI_SET1=0",
                                          "DPI_SET_EN1=1",
                                          "DPI_SET2=1",
                                          "DPI_SET_EN2=1",
                                          "DPI_SET3=3",
                                          "DPI_SET_EN3=1",
                                          "DPI_SET4=4",
                                          "DPI_SET_EN4=1",
                                          "LED_STATUS=2",
                                          "DPI_SPEED=10"};
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

struct LayoutCase {
  const char* layout;       // for swaymsg
  const char* description;  // what the driver logs once it follows
  // What the letter and digit keys used type there, as wev names them.
  std::map<uint8_t, std::string> symbols;
};

bool IsControl(uint8_t key) {
  return key == 0x11 || key == 0xA2 || key == 0xA3;
}

TEST(CompositorLayout, ShortcutsAndMacrosTypeWhatWindowsTypesOnEachLayoutSwitchedTo) {
  const Desktop& desktop = TheDesktop();
  ASSERT_TRUE(desktop.up) << "the desktop did not start; see " << desktop.out;
  testing::TempDir dir;
  const fs::path app = dir / "velmora";
  fs::copy(kAppDir, app, fs::copy_options::recursive);
  testing::WriteFile(app / "config.ini", Config());
  testing::WriteFile(app / "Macro.dat", MacroFile());
  fs::create_directories(dir / "runtime");
  fs::permissions(dir / "runtime", fs::perms::owner_all, fs::perm_options::replace);

  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen");
  env.insert("VELMORA_LANG", "zh");
  env.insert("XDG_RUNTIME_DIR", QString::fromStdString((dir / "runtime").string()));
  env.insert("HOME", QString::fromStdString((dir / "runtime").string()));
  env.remove("DISPLAY");
  // The session's own variables: a Wayland desktop, sway's socket.
  env.insert("WAYLAND_DISPLAY", QString::fromStdString(desktop.env.at("WAYLAND_DISPLAY")));
  env.insert("SWAYSOCK", QString::fromStdString(desktop.env.at("SWAYSOCK")));

  Program mouse(app / "velmora-uhid-mouse", {"--layout=one"}, env);
  ASSERT_TRUE(mouse.Said("plugged in")) << mouse.Collect();
  Program driver(app / "velmora", {}, env);
  ASSERT_TRUE(driver.started());
  ASSERT_EQ(mouse.OutputLines(kApplyReports), kApplyReports) << driver.Collect();
  ASSERT_TRUE(driver.Said("keyboard layout: from sway's IPC")) << driver.Collect();
  // sway adds the driver's device through udev and libinput.
  QThread::msleep(3000);

  // The first click hands the mouse over; it types nothing.
  mouse.Type("press 3");
  mouse.Type("release 3");
  QThread::msleep(2000);
  EXPECT_TRUE(WevKeys(desktop.out / "wev.log").empty()) << "the hand-over typed";

  const LayoutCase cases[] = {
      {"us",
       "English (US)",
       {{0x41, "a"}, {0x5A, "z"}, {0x51, "q"}, {0x57, "w"}, {0x4D, "m"}, {0x43, "c"}, {0x31, "1"}}},
      {"fr",
       "French",
       {{0x41, "a"}, {0x5A, "z"}, {0x51, "q"}, {0x57, "w"}, {0x4D, "m"}, {0x43, "c"}, {0x31, "ampersand"}}},
      {"de",
       "German",
       {{0x41, "a"}, {0x5A, "z"}, {0x51, "q"}, {0x57, "w"}, {0x4D, "m"}, {0x43, "c"}, {0x31, "1"}}},
      {"ru",
       "Russian",
       {{0x41, "Cyrillic_ef"},
        {0x5A, "Cyrillic_ya"},
        {0x51, "Cyrillic_shorti"},
        {0x57, "Cyrillic_tse"},
        {0x4D, "Cyrillic_softsign"},
        {0x43, "Cyrillic_es"},
        {0x31, "1"}}},
  };
  const MacroRecord selectAllAndCopy = SelectAllAndCopy();
  std::size_t seen = 0;
  int switches = 0;
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.layout);
    if (std::string(c.layout) != "us") {
      Swaymsg(std::string("input type:keyboard xkb_layout ") + c.layout);
      ++switches;
      ASSERT_TRUE(driver.Said("keyboard layout now " + std::string(c.description), 1)) << driver.Collect();
    }
    for (int button : {3, 4, 5, 6}) {
      mouse.Type("press " + std::to_string(button));
      QThread::msleep(300);
      mouse.Type("release " + std::to_string(button));
      QThread::msleep(700);
    }
    QThread::msleep(1500);
    const std::vector<KeySeen> all = WevKeys(desktop.out / "wev.log");
    const std::vector<KeySeen> keys(all.begin() + static_cast<std::ptrdiff_t>(std::min(seen, all.size())),
                                    all.end());
    seen = all.size();
    const auto symbol = [&c](uint8_t key) { return IsControl(key) ? "Control_L" : c.symbols.at(key); };
    // Select all and Undo, as the executor sends them.
    std::vector<std::string> expected = {"Control_L", symbol(0x41), "Control_L", symbol(0x5A)};
    for (std::size_t k = 0; k < selectAllAndCopy.eventCount; ++k) {
      if (selectAllAndCopy.events[k].action == kActionPress)
        expected.push_back(symbol(selectAllAndCopy.events[k].key));
    }
    for (uint8_t key : kLettersMacro) expected.push_back(symbol(key));
    EXPECT_EQ(Pressed(keys), expected) << "what arrived on " << c.layout;
    EXPECT_TRUE(AllReleased(keys)) << ::testing::PrintToString(keys);
    std::cerr << "arrived on " << c.layout << ": " << ::testing::PrintToString(Pressed(keys)) << "\n";
  }
  EXPECT_EQ(switches, 3);
  mouse.Type("unplug");
}

}  // namespace
}  // namespace velmora

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  velmora::Desktop& desktop = velmora::TheDesktop();
  // One desktop for the whole program, in the folder the guest runs in.
  desktop.out = std::filesystem::current_path() / "desktop";
  std::filesystem::create_directories(desktop.out);
  const std::string start = std::string(VELMORA_SOURCE_DIR) + "/tests/kernel-sway/start-sway.sh " +
                            desktop.out.string() + " 2>" + (desktop.out / "start.log").string();
  desktop.up = std::system(start.c_str()) == 0;
  if (desktop.up) {
    std::istringstream env(velmora::testing::ReadFile(desktop.out / "env"));
    for (std::string line; std::getline(env, line);) {
      const std::size_t equals = line.find('=');
      if (equals != std::string::npos) desktop.env[line.substr(0, equals)] = line.substr(equals + 1);
    }
  } else {
    std::cerr << velmora::testing::ReadFile(desktop.out / "start.log");
  }
  return RUN_ALL_TESTS();
}
