// The main window on the simulated mouse in a scratch application folder
// (the shipped skin, config.ini, the default macros), with recording
// platform bindings, for the window's GUI and X11 tests.
#pragma once

#include <QApplication>
#include <QMouseEvent>
#include <QProcess>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTest>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/app_context.h"
#include "app/velmora_dlg.h"
#include "sim/simulated_mouse.h"
#include "tests/recording_platform.h"
#include "tests/test_support.h"

namespace velmora::testing {

// Starts trayer, an XEmbed notification area at the screen's bottom, and
// waits until Qt sees it.
inline bool StartXEmbedTray(QProcess& tray) {
  tray.start(QStringLiteral("trayer"), {QStringLiteral("--edge"), QStringLiteral("bottom"),
                                        QStringLiteral("--widthtype"), QStringLiteral("request")});
  if (!tray.waitForStarted(5000)) return false;
  return QTest::qWaitFor([] { return QSystemTrayIcon::isSystemTrayAvailable(); }, 10000);
}

enum class MouseKind { kPresent, kAbsent, kNoAccess };

struct WindowRig {
  WindowRig() {
    namespace fs = std::filesystem;
    fs::copy(SourcePath("skins"), dir / "skins", fs::copy_options::recursive);
    fs::copy_file(SourcePath("packaging/config.ini"), dir / "config.ini");
    fs::copy_file(SourcePath("skins/defMacro.dat"), dir / "Macro.dat");
  }
  ~WindowRig() {
    window.reset();
    context.reset();
  }

  // Makes the context and the window, the mouse as asked; messages are
  // recorded instead of shown. Recording takes no keyboard unless a test
  // passes the capture to take it from.
  void Make(
      MouseKind kind = MouseKind::kPresent, KeyCaptureFactory makeCapture = [] { return nullptr; }) {
    auto in = std::make_unique<RecordingInputSink>(inputReach);
    auto speed = std::make_unique<FakePointerSpeed>();
    input = in.get();
    pointer = speed.get();
    speed->current.store(14);
    context = std::make_unique<AppContext>(
        dir.path(),
        PlatformBindings{std::move(in), std::make_unique<RecordingShellLauncher>(), std::move(speed),
                         testing::ScratchFiles(dir / "state")},
        [this, kind](DeviceLink& link) {
          if (kind == MouseKind::kAbsent) return FindMouseResult{MouseSearch::kNotFound, {}, {}};
          auto device = std::make_unique<SimulatedMouse>();
          mouse = device.get();
          link.Attach(std::move(device), "/dev/hidraw3");
          return FindMouseResult{kind == MouseKind::kNoAccess ? MouseSearch::kNoAccess : MouseSearch::kFound,
                                 "/dev/hidraw3",
                                 {}};
        });
    window = std::make_unique<CVelmoraDlg>(*context, std::move(makeCapture));
    window->SetMessageSink([this](const QString& text) {
      messages.push_back(text);
      if (onMessage) onMessage();
    });
    window->SetQuestionSink([this](const CVelmoraDlg::Question& question) {
      questions.push_back(question.text);
      if (answer) return *answer;
      // As a user who means it: a reset or a deletion goes on, changes
      // not saved are discarded.
      return question.aboutUnsaved ? CVelmoraDlg::Answer::kDiscard : CVelmoraDlg::Answer::kGoOn;
    });
    finished = std::make_unique<QSignalSpy>(window.get(), &CVelmoraDlg::finished);
  }

  // Makes the window on a present mouse, starts it and shows it at the
  // screen's top left, waiting until the display has exposed it.
  void StartShown() {
    Make(MouseKind::kPresent);
    ASSERT_TRUE(window->Start());
    window->move(40, 30);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  }

  const skin::SkinButton& Main(int i) const {
    return context->layout.mainButtons[static_cast<std::size_t>(i)];
  }
  static QPoint Centre(const skin::SkinButton& b) { return {b.x + b.width / 2, b.y + b.height / 2}; }

  void Send(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
    QMouseEvent event(type, at, window->mapToGlobal(at), button, held, Qt::NoModifier);
    QApplication::sendEvent(window.get(), &event);
  }
  void MoveTo(QPoint at) { Send(QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton); }
  void Press(QPoint at) { Send(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton); }
  void Release(QPoint at) { Send(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton); }
  void Click(const skin::SkinButton& b) {
    MoveTo(Centre(b));
    Press(Centre(b));
    Release(Centre(b));
  }

  TempDir dir;
  // What the recording sink says of its reach; set before Make.
  InputReach inputReach = InputReach::kDesktop;
  std::unique_ptr<AppContext> context;
  std::unique_ptr<CVelmoraDlg> window;
  std::unique_ptr<QSignalSpy> finished;
  RecordingInputSink* input = nullptr;
  FakePointerSpeed* pointer = nullptr;
  SimulatedMouse* mouse = nullptr;
  std::vector<QString> messages;
  // The questions asked, and the answer every one gets (by default: go on,
  // and discard changes not saved).
  std::vector<QString> questions;
  std::optional<CVelmoraDlg::Answer> answer;
  // Runs while a message is "shown", as the user or a signal would meanwhile.
  std::function<void()> onMessage;
};

}  // namespace velmora::testing
