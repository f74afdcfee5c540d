#include "app/velmora_dlg.h"

#include <QBackingStore>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QWindow>
#include <thread>
#include <utility>

#include "actions/action_executor.h"
#include "app/about_dlg.h"
#include "app/app_slots_dialog.h"
#include "app/core_texts.h"
#include "app/feedback_notifier.h"
#include "app/menu_resources.h"
#include "app/program_icon.h"
#include "config/file_messages.h"
#include "i18n/ui_language.h"
#include "platform/large_buffer.h"
#include "platform/log.h"
#include "platform/virtual_keys.h"
#include "skin/skin_images.h"
#include "skin/warning_dlg.h"

namespace velmora {
namespace {

// How often, and how far apart, a restore checks that the window manager
// did not leave the window iconic.
constexpr int kRestoreChecks = 5;
constexpr std::chrono::milliseconds kRestoreCheckInterval{150};

// Whether the session's tray speaks StatusNotifier (Qt uses it then).
bool StatusNotifierTrayInUse() {
  const QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
  return bus != nullptr && bus->isServiceRegistered(QStringLiteral("org.kde.StatusNotifierWatcher"));
}

constexpr auto kSearchToApplyPause = std::chrono::milliseconds(5);

QString Utf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

QString ProductName() {
  return QStringLiteral("Velmora");
}

QString WindowCaption() {
  return QCoreApplication::translate("velmora::Window", "%1 gaming mouse driver").arg(Utf8(kModelName));
}

QString InsertMouseMessage() {
  return QCoreApplication::translate("velmora::Window", "Please connect the %1 USB mouse.")
      .arg(Utf8(kModelName));
}

QString RunsWithoutTrayMessage() {
  return QCoreApplication::translate(
             "velmora::Window",
             "The %1 driver is running. This desktop has no notification area to show "
             "it in: open it from the applications menu or with \u201cvelmora --show\u201d.")
      .arg(Utf8(kModelName));
}

QString SessionNotLockedMessage() {
  return QCoreApplication::translate("velmora::Window",
                                     "The session could not be locked: no screen locker answered. "
                                     "Lock the screen another way.");
}

QString NoAccessMessage() {
  return QCoreApplication::translate("velmora::Window",
                                     "The %1 USB mouse is connected, but the driver may not open it.\n"
                                     "Install the udev rule packaging/70-velmora.rules:\n"
                                     "%2\n"
                                     "then unplug the mouse and plug it in again.")
      .arg(Utf8(kModelName),
           QStringLiteral("sudo install -m 644 packaging/70-velmora.rules /etc/udev/rules.d/"));
}

CVelmoraDlg::CVelmoraDlg(AppContext& context, KeyCaptureFactory makeCapture, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint),
      ctx_(context),
      controller_(context.layout, context.pointer, *this),
      overlay_([this] { return Markers(); }),
      icon_(ProgramIcon()),
      mainPage_(context, *this),
      colorPage_(context, *this),
      advancedPage_(context, *this, std::move(makeCapture)) {
  // Every paint covers the whole window from the composed page: nothing is
  // erased in between, so nothing flickers.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_NoSystemBackground);
  setMouseTracking(true);
  ctx_.relay.SetTarget(this);
}

CVelmoraDlg::~CVelmoraDlg() {
  ctx_.relay.SetTarget(nullptr);
  blinker_.reset();
}

void CVelmoraDlg::SetBlinkPeriod(std::chrono::milliseconds halfPeriod) {
  blinkPeriod_ = halfPeriod;
}

bool CVelmoraDlg::Start(StartMode mode) {
  skin::RegisterSkinFonts();
  // The desktop's font list is read meanwhile, not at the first paint.
  fontList_ = skin::LoadFontList();
  // The workers start before any file is read; they wait for the device
  // (listener) or for a press (executor) and read nothing before that.
  ctx_.StartWorkers();
  StartBlinkerThread();
  // The first paint's images are decoded while the rest of start-up runs;
  // loading the image decoder's plug-in comes with the first of them.
  preloader_ = std::make_unique<skin::SkinImagePreloader>(skin::FirstPaintImages(ctx_.skinsFolder));

  CreateSystemMenu();
  setWindowIcon(icon_);
  setWindowTitle(WindowCaption());

  const skin::MessageSink show = [this](std::string_view text) { ShowMessage(Utf8(text)); };
  if (!skin::LoadPageLayout(ctx_.skinsFolder, ctx_.layout, show)) {
    CloseSequence("a skin file is missing");
    return false;
  }
  // A message of a step that goes on ("加载ini错误！", a missing macro file)
  // is modal: a close request (a signal) may have ended the program
  // meanwhile, and then nothing more is done.
  if (ended_) return false;

  const int32_t slot = ctx_.configStore.ReadCurrentSlot();
  ctx_.config.Update([&](ConfigState& state) { state.currentSlot = slot; });
  ctx_.configStore.Load(ctx_.configFile, slot, false);

  if (!skin::LoadWarningLayout(ctx_.layout, show)) {
    CloseSequence("a skin file is missing");
    return false;
  }
  if (ended_) return false;
  // The skin's texts in the user's language where the skin has them.
  skin::ApplyTextSet(ctx_.layout, i18n::LanguageCode(i18n::CurrentLanguage()));

  // The window's size and shape come only from the mask: without it there
  // is no window to show, which is a missing skin file like the others.
  const std::optional<skin::WindowShape> shape = skin::LoadWindowShape(ctx_.layout);
  if (!shape) {
    ShowMessage(QString::fromStdString(FileMissingMessage(ctx_.layout.File(skin::files::kMainMask))));
    CloseSequence("the skin has no window mask");
    return false;
  }
  ctx_.windowRegion = shape->windowRegion;
  ctx_.repaintRegion = shape->repaintRegion;
  setFixedSize(shape->width, shape->height);
  setMask(shape->windowRegion);

  ctx_.macroStore.SetHooks({[this](const std::string& text) { ShowMessage(QString::fromStdString(text)); },
                            [this] { FillMacroList(); },
                            [this] { return ctx_.pointer.currentPage.load() == skin::kPageAdvanced; }});
  ctx_.macroStore.LoadMacros(ctx_.macroFile);
  if (ended_) return false;

  ctx_.pointer.functionMenuOpen = false;

  eventMenu_.Attach(LoadMenuResource(kMenuEventList));
  eventMenu_.MakeOwnerDrawn();
  ctx_.macros.Read([&](const MacroTable& table) {
    const int selected = table.selectedMacro;
    int events = 0;
    if (selected >= 0 && selected < static_cast<int>(kMacroTableSize))
      events = table.records[static_cast<std::size_t>(selected)].eventCount;
    ctx_.rememberedLine = events > 0 ? 2 * events - 2 : 0;
  });

  trayMenu_.Attach(LoadMenuResource(kMenuTray));
  trayMenu_.MakeOwnerDrawn();
  // The tray icon is made when first needed (a hidden start, a hide) or
  // after the first paint: making it asks the session bus for a
  // StatusNotifier host, which the first frame need not wait for.

  const FindMouseResult found = ctx_.FindMouse();
  if (found.status == MouseSearch::kNotFound && mode == StartMode::kHidden) {
    // Nobody asked to see the window: plugging the mouse in starts the
    // driver again.
    CloseSequence("no mouse connected at a hidden start");
    return false;
  }
  if (found.status != MouseSearch::kFound) {
    if (found.status == MouseSearch::kNoAccess)
      ShowMessage(NoAccessMessage());
    else
      ShowMessage(InsertMouseMessage(), QMessageBox::Information);
    CloseSequence(found.status == MouseSearch::kNoAccess ? "the mouse may not be opened"
                                                         : "no mouse connected");
    return false;
  }

  // The pause before the apply prepares the window's surface for a shown
  // start: the window is still shown only after the apply, and that comes
  // no sooner than the pause after the search.
  const auto applyAt = std::chrono::steady_clock::now() + kSearchToApplyPause;
  if (mode == StartMode::kShown) PrepareSurface();
  std::this_thread::sleep_until(applyAt);
  ctx_.applier.Apply();
  return true;
}

void CVelmoraDlg::PrepareSurface() {
  (void)winId();
  // On X11 the buffer the first paint fills is made now and its pages made
  // present in one call: filling 1.9 MB of new pages one fault at a time
  // took a third of the first paint. Only there: Qt paints the whole surface
  // first when it makes the buffer itself, and later paints only what lies
  // inside the mask, which X11 cuts the window to but other platforms show.
  QBackingStore* store = backingStore();
  if (store == nullptr || QGuiApplication::platformName() != QLatin1String("xcb")) return;
  store->resize(size());
  // Only the address is read here (constBits: nothing is copied); the paint
  // fills the buffer as usual.
  if (const QImage* image = SurfaceImage())
    PrefaultMemory(image->constBits(), static_cast<std::size_t>(image->sizeInBytes()));
}

const QImage* CVelmoraDlg::SurfaceImage() {
  QBackingStore* store = backingStore();
  return dynamic_cast<const QImage*>(store != nullptr ? store->paintDevice() : nullptr);
}

QSystemTrayIcon* CVelmoraDlg::trayIcon() {
  if (!tray_) CreateTray();
  return tray_;
}

void CVelmoraDlg::CreateTray() {
  tray_ = new QSystemTrayIcon(icon_, this);
  tray_->setToolTip(WindowCaption());
  // A StatusNotifier host (KDE's panel, GNOME's AppIndicator extension)
  // draws the item's menu itself, at the icon, when the item exports one
  // over DBusMenu; without it GNOME opened ours at the screen's centre.
  const bool hostDrawsMenu = StatusNotifierTrayInUse();
  connect(tray_, &QSystemTrayIcon::activated, this,
          [this, hostDrawsMenu](QSystemTrayIcon::ActivationReason reason) {
            // A single click restores on every tray (a double click's first click
            // already has; its second finds the icon gone).
            if ((reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick) &&
                tray_->isVisible())
              ShowFromTray(true);
            if (reason == QSystemTrayIcon::Context && !hostDrawsMenu) ShowTrayMenu();
          });
  if (QMenu* popup = trayMenu_.SubMenu(0)) {
    if (FeedbackNotifier* feedback = feedback_.load()) AddFeedbackSwitch(*popup, *feedback);
    // Each action, not the menu's own signal: an exported menu's choice
    // reaches the action alone.
    for (QAction* action : popup->actions()) {
      connect(action, &QAction::triggered, this, [this, id = action->data().toInt()] {
        if (id == kCommandShowWindow) ShowFromTray(false);
        if (id == kCommandQuit && MayQuit()) CloseSequence("Quit chosen in the tray menu");
      });
    }
    if (hostDrawsMenu) tray_->setContextMenu(popup);
  }
  connect(this, &CVelmoraDlg::viewChanged, this, &CVelmoraDlg::UpdateTrayTip);
  UpdateTrayTip();
}

void CVelmoraDlg::UpdateTrayTip() {
  if (!tray_) return;
  // The slot and level in the mouse, as the tray's tip says them; read in
  // place, at every repaint request.
  const AppliedState mouse = ctx_.config.Read([](const ConfigState& state) { return state.applied; });
  QString tip = WindowCaption();
  if (mouse.slotInMouse > 0) {
    const int level = LevelIndex(mouse.levelInMouse);
    const int dpi = StepToResolution(mouse.stepsInMouse[static_cast<std::size_t>(level)]);
    tip = QCoreApplication::translate("velmora::Window", "%1\nSlot %2, DPI level %3: %4 DPI")
              .arg(tip)
              .arg(mouse.slotInMouse)
              .arg(level + 1)
              .arg(dpi);
  }
  // Set only when it changed: a StatusNotifier item announces every set on
  // the bus, and this runs at every repaint request.
  if (tray_->toolTip() != tip) tray_->setToolTip(tip);
}

void CVelmoraDlg::ShowTrayMenu() {
  QMenu* popup = trayMenu_.SubMenu(0);
  if (!popup) return;
  activateWindow();
  popup->popup(QCursor::pos());
}

void CVelmoraDlg::CreateSystemMenu() {
  MenuItemResource items = SystemMenuResource();
  if (const QString about = LoadStringResource(kStringAboutItem); !about.isEmpty()) {
    items.children.push_back({});
    items.children.push_back({about, kSystemCommandAbout, {}});
  }
  systemMenu_ = BuildMenu(items, this);
  connect(systemMenu_.get(), &QMenu::triggered, this,
          [this](QAction* action) { SystemCommand(action->data().toInt()); });
  // The window manager's own Alt+Space has no window menu to open for a
  // window without a frame. While a macro is recorded the key goes to the
  // recorder instead (the capture takes every key first).
  auto* shortcut = new QShortcut(QKeySequence(Qt::AltModifier | Qt::Key_Space), this);
  connect(shortcut, &QShortcut::activated, this, [this] { ShowSystemMenu(mapToGlobal(QPoint(0, 0))); });
}

void CVelmoraDlg::SetAppSlotsOpener(std::function<void()> open) {
  delete appSlotsTrayItem_.data();
  delete appSlotsSystemItem_.data();
  if (!open) return;
  // Before the tray's Quit, and before About in the system menu.
  if (QMenu* popup = trayMenu_.SubMenu(0)) {
    const QList<QAction*> actions = popup->actions();
    appSlotsTrayItem_ = AddAppSlotsItem(*popup, actions.isEmpty() ? nullptr : actions.back(), open);
  }
  if (systemMenu_) {
    const QList<QAction*> actions = systemMenu_->actions();
    appSlotsSystemItem_ = AddAppSlotsItem(*systemMenu_, actions.isEmpty() ? nullptr : actions.back(), open);
  }
}

void CVelmoraDlg::ShowSystemMenu(QPoint at) {
  if (ended_ || !systemMenu_) return;
  systemMenu_->popup(at);
}

void CVelmoraDlg::SystemCommand(int command) {
  switch (command & kSystemCommandMask) {
    case kSystemCommandAbout: ShowAbout(); break;
    case kSystemCommandMinimise: Minimise(); break;
    // A close request, as Alt+F4 is.
    case kSystemCommandClose: close(); break;
    default: break;
  }
}

void CVelmoraDlg::ShowAbout() {
  if (ended_) return;
  CAboutDlg about(this);
  openAbout_ = &about;
  about.exec();
  openAbout_ = nullptr;
}

void CVelmoraDlg::StartBlinkerThread() {
  if (!blinker_) {
    blinker_ = std::make_unique<skin::StatusBlinker>(
        ctx_.flags, ctx_.prompt, ctx_.pointer.currentPage,
        [this] {
          // The prompt's phase changed: only the status text and the click
          // marker are painted again.
          QMetaObject::invokeMethod(
              this, [this] { PaintBlinkPhase(); }, Qt::QueuedConnection);
        },
        blinkPeriod_);
  }
  blinker_->Start();
}

void CVelmoraDlg::ShowIfFailed(const SaveResult& saved) {
  if (!saved) ShowMessage(QString::fromStdString(SaveFailedMessage(saved)));
}

void CVelmoraDlg::ShowMessage(const QString& text, QMessageBox::Icon kind) {
  // Once the window has ended (a close request or a termination signal
  // during start-up) nothing more is asked of the user.
  if (ended_) return;
  // The box may never be seen (no display, the window hidden in the tray):
  // the log says it too.
  LogInfo(LogCategory::Ui, "message: " + text.toStdString());
  // The core's messages arrive in their own (Chinese) words, whichever path
  // they take; they are put in the user's language here, once.
  const QString shown = TranslateCoreMessage(text.toStdString());
  if (message_) return message_(shown);
  QMessageBox box(kind, ProductName(), shown, QMessageBox::Ok, this);
  openMessage_ = &box;
  box.exec();
  openMessage_ = nullptr;
}

QString CVelmoraDlg::ChooseFile(FileDialog kind) {
  if (chooseFile_) return chooseFile_(kind);
  const bool settings = kind == FileDialog::kImportSettings || kind == FileDialog::kExportSettings;
  const bool save = kind == FileDialog::kExportSettings || kind == FileDialog::kExportMacros;
  QFileDialog dialog(this);
  dialog.setDirectory(QFile::decodeName(ctx_.paths.dialogFolder.c_str()));
  dialog.setNameFilter(settings ? QCoreApplication::translate("velmora::Window", "Settings files (*.ini)")
                                : QCoreApplication::translate("velmora::Window", "Macro files (*.dat)"));
  dialog.setOption(QFileDialog::ReadOnly, false);
  if (save) {
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(settings ? QStringLiteral("ini") : QStringLiteral("dat"));
    dialog.setFileMode(QFileDialog::AnyFile);
  } else {
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
  }
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().front();
}

skin::PageView CVelmoraDlg::CurrentView() const {
  skin::PageView view;
  const skin::PointerState& p = ctx_.pointer;
  view.page = p.currentPage.load();
  view.hoverMain = p.hoverMain.load();
  view.hoverColor = p.hoverColor.load();
  view.hoverAdvanced = p.hoverAdvanced.load();
  view.pointerPressed = p.pointerPressed.load();
  view.driverRunning = ctx_.flags.driverRunning.load();
  view.buttonToClick = ctx_.prompt.buttonToClick.load();
  view.promptVisible = ctx_.prompt.numberShown.load();
  view.recording = ctx_.recording.load();
  ctx_.config.Read([&](const ConfigState& state) {
    view.currentSlot = state.currentSlot;
    for (std::size_t i = 0; i < view.buttonCodes.size(); ++i)
      view.buttonCodes[i] = state.config.buttonCodes[i];
    view.dpiLevel = state.config.dpiLevel;
    view.dpiStepsInEffect = state.applied.dpiStepsInEffect;
  });
  ctx_.macros.Read([&](const MacroTable& table) {
    view.macroNum = std::clamp<int>(table.macroNum, 0, kMaxMacros);
    for (int i = 0; i < view.macroNum; ++i) {
      const std::u16string name = MacroName(table.records[static_cast<std::size_t>(i)]);
      view.macroNames[static_cast<std::size_t>(i)] =
          QString::fromUtf16(name.data(), static_cast<qsizetype>(name.size()));
    }
  });
  advancedPage_.AddLineCounters(view);
  view.notice = mainPage_.notice();
  view.unsaved = UnsavedChanges();
  return view;
}

skin::MarkerState CVelmoraDlg::Markers() const {
  skin::MarkerState state;
  state.config = ctx_.config.Snapshot();
  ctx_.macros.Read([&](const MacroTable& table) {
    const int selected = table.selectedMacro;
    if (selected >= 0 && selected < static_cast<int>(kMacroTableSize)) {
      state.repeatMode = table.records[static_cast<std::size_t>(selected)].repeatMode;
    }
  });
  state.preview = colorPage_.previewLook();
  return state;
}

QImage CVelmoraDlg::Compose() const {
  const skin::PageView view = CurrentView();
  return skin::PaintPage(ctx_.layout, view, skin::LoadPageImages(ctx_.layout, view.page), overlay_);
}

bool CVelmoraDlg::SurfaceKeepsOpaquePaint() {
  // The page is painted as on an opaque RGB32 image, as it always was. A
  // surface that keeps what was painted and is never cleared is painted
  // straight: an RGB32 image (Qt's offscreen platform), or X11's, an ARGB32
  // premultiplied image that Qt clears only for a window with alpha, where
  // the screen is not scaled (a scaled one would get the texts drawn at its
  // scale instead of the page's pixels enlarged). Another surface (one
  // cleared to transparent before each paint, as Wayland's) gets a kept
  // RGB32 buffer, copied over.
  const QImage* surface = SurfaceImage();
  if (surface == nullptr) return false;
  if (surface->format() == QImage::Format_RGB32) return true;
  return surface->format() == QImage::Format_ARGB32_Premultiplied &&
         QGuiApplication::platformName() == QLatin1String("xcb") && devicePixelRatio() == 1.0 &&
         windowHandle() != nullptr && !windowHandle()->format().hasAlpha();
}

void CVelmoraDlg::paintEvent(QPaintEvent* event) {
  mainPage_.BeforePaint();
  const skin::PageView view = CurrentView();
  const QRegion area = event->region();
  const skin::PageImages images = skin::LoadPageImages(ctx_.layout, view.page);
  if (SurfaceKeepsOpaquePaint()) {
    backBuffer_ = QImage();
    QPainter painter(this);
    skin::PaintPage(painter, area, ctx_.layout, view, images, overlay_);
  } else {
    if (backBuffer_.size() != size()) backBuffer_ = skin::NewImage(size(), QImage::Format_RGB32);
    {
      QPainter buffer(&backBuffer_);
      skin::PaintPage(buffer, area, ctx_.layout, view, images, overlay_);
    }
    QPainter painter(this);
    for (const QRect& r : area) painter.drawImage(r.topLeft(), backBuffer_, r);
  }
  invalid_ -= area;

  if (shown_) {
    // What changed since the last paint outside the area asked for (a phase
    // of the prompt whose own request is still queued) is painted next.
    const QRegion missed = skin::ChangedArea(ctx_.layout, *shown_, view, overlay_) - area;
    if (!missed.isEmpty()) update(missed);
  } else {
    LogDebug(LogCategory::Ui, "first paint");
    // The other pages' and the menus' images, decoded while nothing else
    // needs the processor.
    preloader_ = std::make_unique<skin::SkinImagePreloader>(skin::LaterImages(ctx_.skinsFolder));
    // What start-up left until the window could be seen.
    QMetaObject::invokeMethod(
        this,
        [this] {
          if (!ended_) trayIcon();
        },
        Qt::QueuedConnection);
    emit firstPainted();
  }
  shown_ = view;
}

void CVelmoraDlg::mouseMoveEvent(QMouseEvent* event) {
  if (handDrag_ && (event->buttons() & Qt::LeftButton)) {
    move(event->globalPosition().toPoint() - handDragOffset_);
    return;
  }
  const QPoint p = event->position().toPoint();
  controller_.Move(p.x(), p.y());
}

void CVelmoraDlg::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  const QPoint p = event->position().toPoint();
  controller_.Press(p.x(), p.y());
}

void CVelmoraDlg::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::RightButton) {
    // Where a press moves the window it stands for a caption bar, and a
    // right click there opens the system menu. A click a child control
    // left unhandled arrives here too: it is not on the drag area.
    const QPoint p = event->position().toPoint();
    if (childAt(p) == nullptr && controller_.MovesWindowAt(p.x(), p.y()))
      ShowSystemMenu(event->globalPosition().toPoint());
    return;
  }
  if (event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
  handDrag_ = false;
  controller_.Release();
}

void CVelmoraDlg::closeEvent(QCloseEvent* event) {
  // The window system's close (Alt+F4, the window menu) is a close request;
  // the window goes only through the close sequence.
  event->ignore();
  if (!ended_ && MayQuit()) CloseSequence("the window was closed (Alt+F4 or its menu)");
}

void CVelmoraDlg::InvalidateWindow() {
  update();
  invalid_ = rect();
  emit viewChanged();
}

void CVelmoraDlg::InvalidateRepaintRegion() {
  update(ctx_.repaintRegion);
  invalid_ += ctx_.repaintRegion;
  emit viewChanged();
}

QRegion CVelmoraDlg::ChangedSinceShown() const {
  QRegion area = shown_ ? skin::ChangedArea(ctx_.layout, *shown_, CurrentView(), overlay_) : QRegion(rect());
  // The advanced page's macro controls are never painted over.
  if (ctx_.pointer.currentPage.load() == skin::kPageAdvanced) area &= ctx_.repaintRegion;
  return area & rect();
}

void CVelmoraDlg::InvalidateChanges() {
  const QRegion area = ChangedSinceShown();
  update(area);
  invalid_ += area;
}

void CVelmoraDlg::PaintBlinkPhase() {
  // A blink changes the prompt alone, twice a second for as long as the
  // prompt waits: it is painted at once rather than asked for and painted
  // in another pass of the event loop.
  const QRegion area = ChangedSinceShown();
  invalid_ += area;
  repaint(area);  // nothing while hidden; invalid_ keeps it for UpdateNow
}

void CVelmoraDlg::UpdateNow() {
  // Paints what has been asked for, not the whole window (repaint() alone
  // would).
  if (isVisible() && !invalid_.isEmpty()) repaint(invalid_);
  emit viewChanged();
}

void CVelmoraDlg::DragWindow(int x, int y) {
  QWindow* window = windowHandle();
  if (window && window->startSystemMove()) return;
  handDrag_ = true;
  handDragOffset_ = QPoint(x, y);
}

void CVelmoraDlg::SaveCurrentSlot() {
  const ConfigState state = ctx_.config.Snapshot();
  ShowIfFailed(ctx_.configStore.Save(ctx_.configFile, state.currentSlot, state.config));
}

void CVelmoraDlg::ImportSettings() {
  const QString file = ChooseFile(FileDialog::kImportSettings);
  if (file.isEmpty()) return;
  if (const QString problem = ImportSettingsFrom(file); !problem.isEmpty()) ShowMessage(problem);
}

void CVelmoraDlg::ExportSettings() {
  const QString file = ChooseFile(FileDialog::kExportSettings);
  if (file.isEmpty()) return;
  if (const QString problem = ExportSettingsTo(file); !problem.isEmpty()) ShowMessage(problem);
}

QString CVelmoraDlg::ImportSettingsFrom(const QString& file) {
  const std::string problem = ctx_.configStore.Import(QFile::encodeName(file).toStdString());
  if (!problem.empty()) {
    LogWarning(LogCategory::Config, "import refused: " + problem);
    return TranslateCoreMessage(problem);
  }
  LogInfo(LogCategory::Config, "settings imported from " + QFile::encodeName(file).toStdString());
  InvalidateWindow();
  return {};
}

QString CVelmoraDlg::ExportSettingsTo(const QString& file) {
  const std::string problem = ctx_.configStore.Export(QFile::encodeName(file).toStdString());
  if (!problem.empty()) {
    LogWarning(LogCategory::Config, "export failed: " + problem);
    return TranslateCoreMessage(problem);
  }
  InvalidateWindow();
  return {};
}

void CVelmoraDlg::SelectAndApplySlot(int32_t slot) {
  LoadSlot(slot);
  Apply();
  InvalidateWindow();
  // A script switched the slot, likely while the window is hidden.
  Feedback({.kind = FeedbackEvent::Kind::kSlot, .slot = ctx_.config.Snapshot().currentSlot});
}

bool CVelmoraDlg::ApplySlotFollowingFocus(int32_t slot) {
  if (ended() || !ctx_.link.deviceFound()) return false;
  if (UnsavedChanges()) {
    LogInfo(LogCategory::Ui, "application slots: slot " + std::to_string(slot) +
                                 " not put into effect while the window holds unsaved changes");
    return false;
  }
  LoadSlot(slot);
  // A failed save cannot happen here: nothing is saved.
  (void)ctx_.applier.Apply(ApplyRecord::kNone);
  InvalidateWindow();
  Feedback({.kind = FeedbackEvent::Kind::kSlot, .slot = slot});
  return true;
}

void CVelmoraDlg::NextSlotAndApply() {
  SelectAndApplySlot(NextSlot(ctx_.config.Snapshot().currentSlot));
}

void CVelmoraDlg::Feedback(const FeedbackEvent& event) {
  if (FeedbackNotifier* feedback = feedback_.load()) feedback->Post(event);
}

void CVelmoraDlg::ApplyNow() {
  Apply();
  InvalidateWindow();
}

void CVelmoraDlg::FactoryReset() {
  ShowIfFailed(ctx_.configStore.RestoreDefaults());
  LogInfo(LogCategory::Config, "factory settings restored: every slot and the macros");
  InvalidateWindow();
}

void CVelmoraDlg::SetWheel(int32_t status) {
  ctx_.config.Update([&](ConfigState& state) { state.config.wheelStatus = status; });
}

void CVelmoraDlg::ToggleMacroMode() {
  ctx_.config.Update([&](ConfigState& state) {
    int32_t& mode = state.config.macroMode;
    mode = mode == 0 ? 1 : 0;
  });
}

void CVelmoraDlg::SetPointerSpeedChoice(int choice) {
  ctx_.config.Update([&](ConfigState& state) { state.config.pointerSpeed = static_cast<uint8_t>(choice); });
}

void CVelmoraDlg::SetLedStatus(int mode) {
  ctx_.config.Update([&](ConfigState& state) { state.config.ledStatus = static_cast<uint8_t>(mode); });
}

void CVelmoraDlg::RevertToApplied() {
  ctx_.configStore.SaveDpiLevel(ctx_.configFile, kAppliedSlot);
  ctx_.configStore.Load(ctx_.configFile, kAppliedSlot, false);
  // Slot 6 holds the settings of the slot applied last (CurConfig): that
  // slot is current again, or a slot chosen since would show them under its
  // highlight and a save would write them over it.
  const int32_t applied = ctx_.configStore.ReadCurrentSlot();
  ctx_.config.Update([&](ConfigState& state) { state.currentSlot = applied; });
}

void CVelmoraDlg::HideToTray() {
  if (QSystemTrayIcon::isSystemTrayAvailable()) {
    positionBeforeTray_ = pos();
    trayIcon()->show();
    // Hidden without being minimised first: a window manager that takes the
    // iconify request after the unmap keeps the window iconic, and the
    // next restore would map it minimised with no tray icon left.
    hide();
    return;
  }
  // No notification area to come back from: the taskbar keeps the window.
  LogNoTrayOnce();
  showMinimized();
}

void CVelmoraDlg::LogNoTrayOnce() {
  if (std::exchange(noTrayLogged_, true)) return;
  LogInfo(LogCategory::Ui,
          "no notification area (no StatusNotifier watcher, no XEmbed tray): hiding minimises");
}

void CVelmoraDlg::StartInTray() {
  trayIcon()->show();
  // A session's panel may still be starting: a tray that comes within the
  // grace time takes the icon as usual. Without one the driver would run
  // unseen, with nothing to open it from: one notice says how.
  QTimer::singleShot(trayGrace_, this, [this] {
    if (ended_ || isVisible() || QSystemTrayIcon::isSystemTrayAvailable()) return;
    LogNoTrayOnce();
    ShowNotice(RunsWithoutTrayMessage());
  });
}

void CVelmoraDlg::ShowNotice(const QString& text) {
  LogInfo(LogCategory::Ui, "notice: " + text.toStdString());
  if (message_) return message_(text);
  // Not modal: nothing waits for it.
  auto* box = new QMessageBox(QMessageBox::Information, ProductName(), text, QMessageBox::Ok, this);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setWindowModality(Qt::NonModal);
  box->show();
}

void CVelmoraDlg::ShowFromTray(bool iconFirst) {
  if (iconFirst && tray_) tray_->hide();
  ShowRestored();
  if (!iconFirst && tray_) tray_->hide();
}

void CVelmoraDlg::RestoreFromOtherInstance() {
  ShowRestored();
}

void CVelmoraDlg::ShowRestored() {
  // The minimised state is dropped before the window is mapped again: a
  // hidden window mapped while minimised comes back iconic, and without a
  // window manager nothing would ever de-iconify it.
  setWindowState(windowState() & ~Qt::WindowMinimized);
  if (positionBeforeTray_) move(*std::exchange(positionBeforeTray_, std::nullopt));
  show();
  raise();
  activateWindow();
  EnsureRestored(kRestoreChecks);
}

void CVelmoraDlg::EnsureRestored(int triesLeft) {
  QTimer::singleShot(kRestoreCheckInterval, this, [this, triesLeft] {
    if (ended_ || (isVisible() && !isMinimized()) || triesLeft <= 0) return;
    LogDebug(LogCategory::Ui, "the window came back minimised or unmapped; restoring it again");
    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    showNormal();
    raise();
    activateWindow();
    EnsureRestored(triesLeft - 1);
  });
}

void CVelmoraDlg::Apply() {
  ShowIfFailed(ctx_.applier.Apply());
}

void CVelmoraDlg::SelectSlot(int32_t slot) {
  // A tab loads its slot over what was being edited.
  if (SettleUnsaved(false)) LoadSlot(slot);
}

void CVelmoraDlg::LoadSlot(int32_t slot) {
  ctx_.config.Update([&](ConfigState& state) { state.currentSlot = slot; });
  ctx_.configStore.Load(ctx_.configFile, slot, false);
}

bool CVelmoraDlg::UnsavedChanges() const {
  return ctx_.configStore.UnsavedChanges() || ctx_.macroStore.UnsavedChanges();
}

CVelmoraDlg::Answer CVelmoraDlg::Ask(const Question& question) {
  LogInfo(LogCategory::Ui, "question: " + question.text.toStdString());
  if (question_) return question_(question);
  if (!question.aboutUnsaved) {
    return skin::AskToGoOn(ctx_.layout, question.text, question.detail, this) ? Answer::kGoOn
                                                                              : Answer::kGoBack;
  }
  QMessageBox box(QMessageBox::Question, ProductName(), question.text, QMessageBox::NoButton, this);
  box.setInformativeText(question.detail);
  QPushButton* save =
      box.addButton(QCoreApplication::translate("velmora::Window", "Save"), QMessageBox::AcceptRole);
  QPushButton* discard =
      box.addButton(QCoreApplication::translate("velmora::Window", "Discard"), QMessageBox::DestructiveRole);
  QPushButton* back =
      box.addButton(QCoreApplication::translate("velmora::Window", "Go back"), QMessageBox::RejectRole);
  box.setDefaultButton(save);
  box.setEscapeButton(back);
  openMessage_ = &box;
  box.exec();
  openMessage_ = nullptr;
  if (box.clickedButton() == save) return Answer::kSave;
  if (box.clickedButton() == discard) return Answer::kDiscard;
  return Answer::kGoBack;
}

bool CVelmoraDlg::SettleUnsaved(bool macrosToo) {
  const bool slotChanged = ctx_.configStore.UnsavedChanges();
  const bool macrosChanged = macrosToo && ctx_.macroStore.UnsavedChanges();
  if (!slotChanged && !macrosChanged) return true;
  const int32_t slot = ctx_.config.Snapshot().currentSlot;
  Question question;
  question.aboutUnsaved = true;
  if (slotChanged && macrosChanged) {
    question.text = QCoreApplication::translate("velmora::Window",
                                                "Slot %1 and the macros have changes that are not saved.")
                        .arg(slot);
  } else if (slotChanged) {
    question.text =
        QCoreApplication::translate("velmora::Window", "Slot %1 has changes that are not saved.").arg(slot);
  } else {
    question.text =
        QCoreApplication::translate("velmora::Window", "The macros have changes that are not saved.");
  }
  question.detail = QCoreApplication::translate("velmora::Window", "Save them before going on?");
  switch (Ask(question)) {
    case Answer::kSave: {
      // A save that fails keeps the changes and the user where they were.
      if (slotChanged) {
        const ConfigState state = ctx_.config.Snapshot();
        const SaveResult saved = ctx_.configStore.Save(ctx_.configFile, state.currentSlot, state.config);
        ShowIfFailed(saved);
        if (!saved) return false;
      }
      if (macrosChanged && !ctx_.macroStore.SaveMacroFile()) return false;
      return true;
    }
    case Answer::kDiscard: LogInfo(LogCategory::Ui, "changes not saved were discarded"); return true;
    case Answer::kGoOn: return true;
    case Answer::kGoBack: return false;
  }
  return false;
}

bool CVelmoraDlg::MayQuit() {
  return SettleUnsaved(true);
}

void CVelmoraDlg::Minimise() {
  showMinimized();
}

void CVelmoraDlg::ResetToDefaults() {
  Question question;
  question.text = QCoreApplication::translate("velmora::Window", "Restore the factory settings?");
  question.detail = QCoreApplication::translate(
      "velmora::Window", "All five slots and the macros are replaced; this cannot be undone.");
  if (Ask(question) != Answer::kGoOn) return;
  FactoryReset();
}

void CVelmoraDlg::EnsureStatusBlinker() {
  // The blinker itself tells a running one from one that has decided to end
  // (and starts a new one then, or the prompt would stop blinking).
  StartBlinkerThread();
}

void CVelmoraDlg::EnsureLedPreview() {
  colorPage_.EnsureLedPreview();
}

void CVelmoraDlg::CreateAdvancedControls() {
  advancedPage_.CreateControls();
  // The new controls are painted whole in the page's first paint: left to
  // the paint their showing queues, their frames kept the page left behind
  // for a frame.
  advancedPage_.controls().UpdateAll();
}

void CVelmoraDlg::DestroyAdvancedControls() {
  advancedPage_.DestroyControls();
}

void CVelmoraDlg::OpenFunctionMenu(int mouseButton) {
  mainPage_.OpenFunctionMenu(mouseButton);
}
void CVelmoraDlg::CloseFunctionMenu() {
  mainPage_.CloseFunctionMenu();
}
void CVelmoraDlg::ToggleLevelEnable(int level) {
  mainPage_.ToggleLevelEnable(level);
}
void CVelmoraDlg::SelectLevel(int level) {
  mainPage_.SelectLevel(level);
}
void CVelmoraDlg::SetLevelStep(int level, int step) {
  mainPage_.SetLevelStep(level, step);
}

void CVelmoraDlg::ImportMacros() {
  const QString file = ChooseFile(FileDialog::kImportMacros);
  if (file.isEmpty()) return;
  ctx_.macroStore.ImportMacros(file.toStdString());
  FillMacroList();
  InvalidateWindow();
}

void CVelmoraDlg::ExportMacros() {
  const QString file = ChooseFile(FileDialog::kExportMacros);
  if (file.isEmpty()) return;
  ctx_.macroStore.ExportMacros(file.toStdString());
}

void CVelmoraDlg::AddMacro() {
  advancedPage_.AddMacro();
}
void CVelmoraDlg::DeleteMacro() {
  // Nothing to ask where the editor would delete nothing.
  const QListWidget* list = macroListBox();
  if (ctx_.recording.load() || list == nullptr || list->currentItem() == nullptr) return;
  Question question;
  question.text = QCoreApplication::translate("velmora::Window", "Delete the macro \u201c%1\u201d?")
                      .arg(list->currentItem()->text());
  question.detail =
      QCoreApplication::translate("velmora::Window", "Buttons given this macro lose it when it is saved.");
  if (Ask(question) == Answer::kGoOn) advancedPage_.DeleteMacro();
}
void CVelmoraDlg::ToggleRecording() {
  advancedPage_.ToggleRecording();
}
void CVelmoraDlg::SaveRepeatCount() {
  advancedPage_.SaveRepeatCount();
}
void CVelmoraDlg::ToggleRepeatMode() {
  advancedPage_.ToggleRepeatMode();
}
void CVelmoraDlg::FillMacroList() {
  advancedPage_.FillMacroList();
}

void CVelmoraDlg::Invalidate() {
  // The executor's changes (a button's level or LED, the next slot) reach
  // the window's thread here, and with them the service's change signal.
  QMetaObject::invokeMethod(
      this,
      [this] {
        update();
        emit viewChanged();
      },
      Qt::QueuedConnection);
}

void CVelmoraDlg::StartStatusBlinker() {
  // Apply has set the running flag already.
  QMetaObject::invokeMethod(
      this, [this] { StartBlinkerThread(); }, Qt::QueuedConnection);
}

void CVelmoraDlg::DeviceRemoved() {
  QMetaObject::invokeMethod(
      this, [this] { OnDeviceRemoved(); }, Qt::QueuedConnection);
}

void CVelmoraDlg::SessionNotLocked() {
  QMetaObject::invokeMethod(
      this,
      [this] {
        if (ended_) return;
        // The tray's balloon where the tray shows one, else a message box: a
        // screen the user believes locked is worth a box.
        if (tray_ && tray_->isVisible() && QSystemTrayIcon::supportsMessages()) {
          LogInfo(LogCategory::Ui, "message: " + SessionNotLockedMessage().toStdString());
          tray_->showMessage(WindowCaption(), SessionNotLockedMessage(), QSystemTrayIcon::Warning);
        } else {
          ShowMessage(SessionNotLockedMessage());
        }
      },
      Qt::QueuedConnection);
}

void CVelmoraDlg::RequestClose() {
  QMetaObject::invokeMethod(
      this, [this] { CloseSequence("asked to quit (D-Bus or the command line)"); }, Qt::QueuedConnection);
}

void CVelmoraDlg::OnPowerEvent() {
  if (!ended_) ctx_.applier.Apply();
}

void CVelmoraDlg::CloseSequence(std::string_view why) {
  if (ended_) return;
  ended_ = true;
  LogInfo(LogCategory::Ui, "the driver ends: " + std::string(why));
  for (int i = 0; i < kCloseAltReleases; ++i) ctx_.platform.input->KeyEvent(kVkMenu, 0, kKeyEventKeyUp);
  if (tray_) tray_->hide();
  // Sent only when the write collection is open (Send checks); the result
  // is of no use to a program that is leaving.
  ctx_.link.Send(Command::kClose, 0, 0);
  if (ctx_.platform.pointerSpeed->Read()) ctx_.platform.pointerSpeed->Set(kDefaultPointerSpeed);
  EndWindow();
}

void CVelmoraDlg::OnDeviceRemoved() {
  if (ended_) return;
  ended_ = true;
  LogInfo(LogCategory::Ui, "the driver ends: the mouse was unplugged");
  mouseRemoved_ = true;
  if (tray_) tray_->hide();
  EndWindow();
}

void CVelmoraDlg::EndWindow() {
  // A message box open at that moment would otherwise hold start-up (and
  // the program) until someone clicks it.
  if (openMessage_) openMessage_->reject();
  if (openAbout_) openAbout_->reject();
  if (systemMenu_) systemMenu_->close();
  hide();
  advancedPage_.StopCapture();
  emit finished();
}

}  // namespace velmora
