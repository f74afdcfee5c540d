#include "app/driver_main.h"

#include <QApplication>
#include <QDBusConnection>
#include <QEventLoop>
#include <QSocketNotifier>
#include <QTimer>
#include <chrono>
#include <thread>
#include <utility>

#include "app/app_context.h"
#include "app/app_slots.h"
#include "app/driver_bus_service.h"
#include "app/feedback_notifier.h"
#include "app/input_problem_notice.h"
#include "app/notice_window.h"
#include "app/velmora_dlg.h"
#include "config/driver_settings.h"
#include "i18n/ui_language.h"
#include "platform/log.h"
#include "platform/platform_bindings.h"
#include "platform/termination_signals.h"

namespace velmora {
namespace {

constexpr std::chrono::milliseconds kLatestBusRegistration{1000};

}  // namespace

int RunDriver(const DriverOptions& options) {
  LogInfo(LogCategory::Ui,
          "Velmora " VELMORA_VERSION " starting: application folder " + options.appFolder.string());
  std::unique_ptr<SingleInstance> instance = CreateSingleInstance(options.instanceName.toStdString());
  CVelmoraDlg* shownWindow = nullptr;
  // A second start has asked the first one for its window (a hidden one, as
  // the session and every plug of the mouse start it, asks nothing); it ends
  // silently.
  const auto showRequested = [&shownWindow] {
    if (shownWindow != nullptr) shownWindow->RestoreFromOtherInstance();
  };
  if (!instance->Acquire(showRequested, !options.hidden)) {
    if (options.hidden) LogInfo(LogCategory::Ui, "the driver runs already; this hidden start ends");
    return 0;
  }

  // Connecting to a bus takes a few round trips with its daemon: the
  // window's show asks the session bus whether a screen reader listens (Qt's
  // accessibility), and the power monitor subscribes on the system bus. Both
  // are connected meanwhile, beside start-up's other steps; whoever needs a
  // bus first waits for its connection.
  std::jthread busConnections([systemBus = !options.powerBusAddress] {
    (void)QDBusConnection::sessionBus();
    if (systemBus) (void)QDBusConnection::systemBus();
  });

  // The user's files are made once the lock is ours, so that two first
  // starts never copy over each other.
  PlatformBindings bindings = CreatePlatformBindings();
  AppPaths paths = LocateAppFiles(options.appFolder);
  UseDefaultMacrosOf(paths, i18n::LanguageCode(i18n::CurrentLanguage()));
  PrepareUserFiles(paths, *bindings.files);
  LogInfo(LogCategory::Ui,
          "configuration " + paths.configFile.string() + ", macros " + paths.macroFile.string());
  DriverSettings settings(paths.settingsFile, *bindings.files);
  settings.Load();
  auto context = std::make_unique<AppContext>(std::move(paths), std::move(bindings), options.findMouse);
  bool removed = false;
  {
    FeedbackNotifier feedback(settings, CreateFeedbackSink([] { return std::make_unique<NoticeWindow>(); }));
    CVelmoraDlg window(*context);
    window.SetFeedback(&feedback);
    shownWindow = &window;
    QEventLoop loop;
    QObject::connect(&window, &CVelmoraDlg::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);

    std::unique_ptr<QSocketNotifier> signalWatch;
    if (const int fd = WatchTerminationSignals(); fd >= 0) {
      signalWatch = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
      QObject::connect(signalWatch.get(), &QSocketNotifier::activated, &window, [&window, fd] {
        if (!TakeTerminationSignal(fd)) return;
        window.CloseSequence("a termination signal");
        // A message box of start-up would otherwise hold the program until
        // someone clicks it.
        if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
      });
    }

    const std::unique_ptr<PowerMonitor> power =
        CreatePowerMonitor(options.powerBusAddress, [&window](bool) { window.OnPowerEvent(); });

    if (window.Start(options.hidden ? CVelmoraDlg::StartMode::kHidden : CVelmoraDlg::StartMode::kShown)) {
      // Once the configuration is applied: a script that finds the driver on
      // the bus finds it ready. A shown window is painted first: the bus
      // connection need not hold up the first frame.
      // After start-up's apply: the slot it recorded is the base slot.
      AppSlots appSlots(*context, window);
      DriverBusService service(*context, window, appSlots);
      bool registered = false;
      // The focus source after the name: KWin's script reports the window in
      // front once, as it starts, to org.velmora.Driver1, and a report to a
      // name nobody owns yet is lost.
      const auto registerOnBus = [&service, &registered, &appSlots] {
        if (std::exchange(registered, true)) return;
        service.Register(QDBusConnection::sessionBus());
        appSlots.Start();
      };
      if (options.hidden) {
        registerOnBus();
        window.StartInTray();
        // No window to stand beside: the on-screen notice says the mouse is
        // there, or that input cannot reach the desktop, whose whole message
        // (too long for a moment's notice) the tray gives, once (and the log).
        const QString problem = InputProblemText(context->platform.input->reach());
        if (problem.isEmpty()) {
          feedback.ShowText(MouseFoundText());
        } else {
          feedback.ShowText(InputProblemTitle(), "dialog-warning");
          if (window.trayIcon())
            window.trayIcon()->showMessage(InputProblemTitle(), problem, QSystemTrayIcon::Warning);
        }
      } else {
        QObject::connect(&window, &CVelmoraDlg::firstPainted, &service, registerOnBus,
                         Qt::SingleShotConnection);
        // A window the display never exposes is on the bus all the same.
        QTimer::singleShot(kLatestBusRegistration, &service, registerOnBus);
        window.show();
        NotifyInputProblem(window, context->platform.input->reach());
      }
      if (options.started) options.started(window);
      if (!window.ended()) loop.exec();
    }
    shownWindow = nullptr;
    removed = window.mouseRemoved();
  }
  // A listener blocked in a read that cannot be woken ends with the process;
  // the state it reads must live as long.
  if (!context->StopWorkers()) context.release();
  // The lock goes before anyone is told: a start caused by a re-plug while
  // this driver was ending finds it free.
  instance.reset();
  if (removed && options.mouseRemoved) options.mouseRemoved();
  return 0;
}

}  // namespace velmora
