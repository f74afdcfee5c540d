// The main window: a frameless window in the shape of the skin's mask that
// runs the driver's start-up, shows the three skinned pages, turns pointer
// input into their actions, hides into the tray and runs the close sequence.
#pragma once

#include <QIcon>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QWidget>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <thread>

#include "app/advanced_page.h"
#include "app/app_context.h"
#include "app/color_page.h"
#include "app/driver_main.h"
#include "app/editable_list_box.h"
#include "app/main_page.h"
#include "app/orv_menu.h"
#include "device/window_notifier.h"
#include "skin/page_overlays.h"
#include "skin/page_painter.h"
#include "skin/pointer_interaction.h"
#include "skin/skin_image_cache.h"
#include "skin/status_blinker.h"

namespace velmora {

inline constexpr char kModelName[] = "ZarvokRT-537";

// Six Alt releases at close: no Alt key stays down in the system after the
// driver has gone, whatever a stopped macro or shortcut left.
inline constexpr int kCloseAltReleases = 6;

// The title of the driver's message boxes.
QString ProductName();
// The window's caption and the tray icon's tip, in the user's language.
QString WindowCaption();
// The message when no mouse was found.
QString InsertMouseMessage();
// The message when the mouse is there but cannot be opened (no permission on
// its hidraw nodes), naming the fix.
QString NoAccessMessage();
// The notice of a hidden start on a desktop without a notification area.
QString RunsWithoutTrayMessage();
// The message when the lock function found no way to lock the session.
QString SessionNotLockedMessage();

class FeedbackNotifier;

class CVelmoraDlg : public QWidget, public skin::WindowActions, public WindowNotifier, public DriverControl {
  Q_OBJECT

 public:
  enum class FileDialog { kImportSettings, kExportSettings, kImportMacros, kExportMacros };

  // Shows a modal message (OK only). Tests replace it; the product shows a
  // QMessageBox owned by the window, captioned with the application's name.
  using MessageSink = std::function<void(const QString& text)>;
  // Asks for a file; an empty result is a cancel.
  using FileChooser = std::function<QString(FileDialog kind)>;

  // makeCapture: where the advanced page's recorder takes the keyboard from
  // (tests pass their own, or one that makes none).
  explicit CVelmoraDlg(AppContext& context, KeyCaptureFactory makeCapture = MakeDesktopKeyCapture,
                       QWidget* parent = nullptr);
  ~CVelmoraDlg() override;

  // Before something of the user's is thrown away the window asks: go on
  // or go back (a reset, a deleted macro), or save, discard or go back
  // (changes not saved). Tests replace the asking; the product shows the
  // skin's question window or a message box.
  enum class Answer { kGoOn, kSave, kDiscard, kGoBack };
  struct Question {
    QString text;
    QString detail;
    bool aboutUnsaved = false;  // save, discard or go back
  };
  using QuestionSink = std::function<Answer(const Question&)>;

  void SetMessageSink(MessageSink sink) { message_ = std::move(sink); }
  void SetQuestionSink(QuestionSink sink) { question_ = std::move(sink); }
  void SetFileChooser(FileChooser chooser) { chooseFile_ = std::move(chooser); }
  // The blinker's half-period (500 ms in the product; tests shorten it).
  void SetBlinkPeriod(std::chrono::milliseconds halfPeriod);

  // kHidden: a start into the tray (the session's, a plug's), which ends
  // without a message when the mouse is not there.
  enum class StartMode { kShown, kHidden };

  // The start-up sequence, before the window is shown. False when it ended
  // in the close sequence (missing skin file, missing mouse): the window is
  // then never shown and finished() has been emitted.
  bool Start(StartMode mode = StartMode::kShown);

  // After a hidden start: the tray icon instead of the window. Where no
  // notification area is there yet (the session's panel still starting), the
  // icon appears when one comes; a second plain start shows the window.
  void StartInTray();
  // How long a hidden start waits for a notification area before it says
  // how to open the driver (10 s in the product; tests shorten it).
  void SetTrayGrace(std::chrono::milliseconds grace) { trayGrace_ = grace; }

  // The close sequence: six Alt releases, tray icon removed, the close
  // report, pointer speed back to 10 (when it can be read), window gone.
  // Runs once; later calls and a removal afterwards do nothing. why: what
  // ended the driver, for the log.
  void CloseSequence(std::string_view why = "closed");

  // Window thread: hide into the tray (or minimise where there is no tray),
  // and back.
  void HideToTray() override;
  void ShowFromTray(bool iconFirst);
  // A second start of the program asked for the window: shown, raised and
  // restored; a tray icon stays.
  void RestoreFromOtherInstance();
  // A power event: the configuration goes into the mouse again.
  void OnPowerEvent();

  // The system menu (Minimise, Close, About), which a frameless window does
  // not get from the window manager: opened on Alt+Space at the window's
  // corner and by a right click on the area that moves the window, at the
  // pointer (global).
  void ShowSystemMenu(QPoint at);
  // A command of the system menu (its low four bits are ignored): About runs
  // the About box modally, Minimise minimises, Close is a close request.
  void SystemCommand(int command);
  QMenu* systemMenu() const { return systemMenu_.get(); }

  // Scripted control (the driver's D-Bus service), window thread: the same
  // operations as the window's own buttons, each followed by a repaint.
  // Loads slot 1..5, as its tab does, and applies it.
  void SelectAndApplySlot(int32_t slot);
  // The next-slot function's step (after 5 comes 1), then apply.
  void NextSlotAndApply();
  // Application slots, window thread: puts slot into effect as choosing it
  // does (reports, pointer speed, repaint, notice) but records nothing in
  // config.ini. Skipped (and logged) while the window holds unsaved edits,
  // which loading another slot would drop, and after the close sequence.
  // True when applied.
  bool ApplySlotFollowingFocus(int32_t slot);
  void ApplyNow();
  void FactoryReset();
  // Import and export of a named file, as the window's buttons do after
  // their file dialog: the empty text when done, else the message (which
  // the window's own import and export show).
  QString ImportSettingsFrom(const QString& file);
  QString ExportSettingsTo(const QString& file);

  // WindowNotifier, any thread: each only queues its work.
  void Invalidate() override;
  void StartStatusBlinker() override;
  void DeviceRemoved() override;
  void SessionNotLocked() override;
  void Feedback(const FeedbackEvent& event) override;

  // Where the on-screen notices go (nullptr: none, as in tests that do not
  // look at them); it outlives the window. Set before Start, on the window
  // thread. The tray menu's check item switches it.
  void SetFeedback(FeedbackNotifier* feedback) { feedback_ = feedback; }
  // The "Application slots..." item of the tray menu and the system menu,
  // which runs open; an empty open takes the items away again.
  void SetAppSlotsOpener(std::function<void()> open);
  FeedbackNotifier* feedback() const { return feedback_; }
  // DriverControl, any thread.
  void RequestClose() override;

  bool ended() const { return ended_; }
  // Whether the window ended because the mouse was unplugged.
  bool mouseRemoved() const { return mouseRemoved_; }
  // Made on first use.
  QSystemTrayIcon* trayIcon();
  COrvMenu& trayMenu() { return trayMenu_; }
  skin::PointerController& pointer() { return controller_; }
  // The click prompt's blinker runs.
  bool statusBlinking() const { return blinker_ && blinker_->running(); }
  // The three pages' own controllers.
  MainPage& mainPage() { return mainPage_; }
  AdvancedPage& advancedPage() { return advancedPage_; }
  // The advanced page's controls while that page is shown, else nullptr.
  QLineEdit* repeatCountEdit() const { return advancedPage_.controls().repeatCountEdit(); }
  QLineEdit* macroNameEdit() const { return advancedPage_.controls().macroNameEdit(); }
  QListWidget* macroListBox() const { return advancedPage_.controls().macroListBox(); }
  CEditableListBox* eventListBox() const { return advancedPage_.controls().eventListBox(); }
  // The event list's context menu (menu 154; its pop-up is sub-menu 0).
  COrvMenu& eventMenu() { return eventMenu_; }
  // The modal message box with OK (or the tests' sink), titled with the
  // product's name and marked with an icon of its kind.
  void ShowMessage(const QString& text, QMessageBox::Icon kind = QMessageBox::Warning);
  // Whether the slot being edited or the macros have changes not saved.
  bool UnsavedChanges() const;
  // The question before a quit from the window (the tray's Quit, Alt+F4):
  // true when the driver may end (changes saved, discarded, or none).
  bool MayQuit();
  // The failure of a save the user asked for (already logged by the store).
  void ShowIfFailed(const SaveResult& saved);
  // What the next paint shows.
  skin::PageView CurrentView() const;
  // The page as it is painted now.
  QImage Compose() const;

 signals:
  // The window has gone (close sequence or removal): the run ends.
  void finished();
  // A repaint was asked for: what the window shows (slot, level, LED, the
  // whole configuration) may have changed, on this thread or on a worker's.
  void viewChanged();
  // The window has painted for the first time: what can wait until the user
  // sees the window is done from here.
  void firstPainted();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  // skin::WindowActions.
  void InvalidateWindow() override;
  void InvalidateRepaintRegion() override;
  void InvalidateChanges() override;
  void UpdateNow() override;
  void DragWindow(int x, int y) override;
  void SaveCurrentSlot() override;
  void ImportSettings() override;
  void ExportSettings() override;
  void SetWheel(int32_t status) override;
  void ToggleMacroMode() override;
  void SetPointerSpeedChoice(int choice) override;
  void SetLedStatus(int mode) override;
  void RevertToApplied() override;
  void Apply() override;
  void SelectSlot(int32_t slot) override;
  void Minimise() override;
  void ResetToDefaults() override;
  void EnsureStatusBlinker() override;
  void EnsureLedPreview() override;
  void CreateAdvancedControls() override;
  void DestroyAdvancedControls() override;
  void OpenFunctionMenu(int mouseButton) override;
  void CloseFunctionMenu() override;
  void ToggleLevelEnable(int level) override;
  void SelectLevel(int level) override;
  void SetLevelStep(int level, int step) override;
  void ImportMacros() override;
  void ExportMacros() override;
  void AddMacro() override;
  void DeleteMacro() override;
  void ToggleRecording() override;
  void SaveRepeatCount() override;
  void ToggleRepeatMode() override;
  void FillMacroList() override;

  skin::MarkerState Markers() const;
  Answer Ask(const Question& question);
  // Asks save, discard or go back when the slot being edited (and, with
  // macrosToo, the macros) has changes not saved; saves on save. True when
  // the caller may go on and throw the changes away.
  bool SettleUnsaved(bool macrosToo);
  // Loads slot 1..5 for editing, whatever was being edited.
  void LoadSlot(int32_t slot);
  void ShowRestored();
  // Checks, a few times after a restore, that the window manager has not
  // left the window iconic or unmapped, and restores it again if it has.
  void EnsureRestored(int triesLeft);
  QString ChooseFile(FileDialog kind);
  void StartBlinkerThread();
  // What the current view shows differently from the last paint.
  QRegion ChangedSinceShown() const;
  // Paints a phase of the blinking prompt.
  void PaintBlinkPhase();
  // The window's surface where it is an image (Qt's raster surfaces), else
  // nullptr.
  const QImage* SurfaceImage();
  // Whether the page may be painted straight into the window's surface.
  bool SurfaceKeepsOpaquePaint();
  // Makes the native window and the buffer of its first paint, not shown yet.
  void PrepareSurface();
  void CreateTray();
  void LogNoTrayOnce();
  // A message that waits for nobody (the tests' sink where set).
  void ShowNotice(const QString& text);
  // The tray's tip: the caption, the slot and the DPI level in the mouse.
  void UpdateTrayTip();
  void ShowTrayMenu();
  void CreateSystemMenu();
  void ShowAbout();
  void OnDeviceRemoved();
  void EndWindow();

  AppContext& ctx_;
  skin::PointerController controller_;
  // The hovered button and the pages' state markers, painted over each page.
  const skin::MarkerOverlay overlay_;
  std::unique_ptr<skin::StatusBlinker> blinker_;
  std::chrono::milliseconds blinkPeriod_ = skin::StatusBlinker::kHalfPeriod;
  COrvMenu eventMenu_;
  COrvMenu trayMenu_;
  std::unique_ptr<QMenu> systemMenu_;
  // The "Application slots..." items, while there is a dialog to open.
  QPointer<QAction> appSlotsTrayItem_;
  QPointer<QAction> appSlotsSystemItem_;
  QSystemTrayIcon* tray_ = nullptr;
  QIcon icon_;
  MessageSink message_;
  QuestionSink question_;
  FileChooser chooseFile_;
  // Where the page is not painted straight into the surface, the page as
  // last painted (kept between paints so that a paint redraws only the area
  // that changed); and the view last painted.
  QImage backBuffer_;
  std::optional<skin::PageView> shown_;
  // What the repaint requests have asked for since the last paint; UpdateNow
  // paints just that.
  QRegion invalid_;
  // Decodes skin images on a thread of its own: the first paint's during
  // start-up, the others after the first paint.
  std::unique_ptr<skin::SkinImagePreloader> preloader_;
  // Reads the font list during start-up (joined at the end).
  std::jthread fontList_;
  std::atomic<FeedbackNotifier*> feedback_{nullptr};
  bool ended_ = false;
  bool mouseRemoved_ = false;
  bool noTrayLogged_ = false;
  std::chrono::milliseconds trayGrace_{10000};
  // The message box being shown, closed when the window ends.
  QMessageBox* openMessage_ = nullptr;
  // The About box being shown, closed when the window ends.
  QDialog* openAbout_ = nullptr;
  // A drag the window system would not start (no window manager): followed
  // by hand from the press point.
  bool handDrag_ = false;
  QPoint handDragOffset_;
  // Where the window was when it went to the tray; it comes back there.
  std::optional<QPoint> positionBeforeTray_;
  // Made last and gone first: each page reaches into the window.
  MainPage mainPage_;
  ColorPage colorPage_;
  AdvancedPage advancedPage_;
};

}  // namespace velmora
