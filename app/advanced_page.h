// The advanced page's macro editor and recording: its four controls (made
// each time the page is entered, gone when it is left), the editor over them,
// the recorder with the desktop's key capture, and the page's share of the
// window's events (right-button releases over the event list, the keys the
// window swallows, the event list's menu commands).
#pragma once

#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <cstdint>
#include <functional>
#include <memory>

#include "app/app_context.h"
#include "app/editable_list_box.h"
#include "macros/macro_editor.h"
#include "macros/macro_recorder.h"
#include "platform/key_capture.h"
#include "skin/page_painter.h"

namespace velmora {

class CVelmoraDlg;

// Child control ids of the advanced page, as their objectName "control<id>".
inline constexpr int kControlMacroName = 10000;
inline constexpr int kControlMacroList = 10001;
inline constexpr int kControlEventList = 10002;
inline constexpr int kControlRepeatCount = 10004;

// The advanced page's four controls, as the macro editor reaches them. They
// exist only while that page shows; reading a missing one gives nothing and
// changing it does nothing. Window thread.
class WindowMacroControls : public MacroEditorControls {
 public:
  explicit WindowMacroControls(CVelmoraDlg& window) : window_(window) {}

  // Makes the four controls on the window at the skin's places and shows
  // them; Destroy deletes them.
  void Create(const skin::SkinLayout& layout);
  void Destroy();
  // Asks for a paint of each control, whole, with the window's next paint.
  void UpdateAll() const;

  QLineEdit* repeatCountEdit() const { return repeatCount_; }
  QLineEdit* macroNameEdit() const { return macroName_; }
  QListWidget* macroListBox() const { return macroList_; }
  CEditableListBox* eventListBox() const { return eventList_; }

  std::string NameText() const override;
  void SetNameText(const std::string& text) override;
  std::string RepeatCountText() const override;
  void SetRepeatCountText(const std::string& text) override;
  void SetRepeatCountEnabled(bool enabled) override;
  int MacroLineCount() const override;
  std::string MacroLineText(int line) const override;
  void ClearMacroLines() override;
  void AppendMacroLine(const std::string& text) override;
  void DeleteMacroLine(int line) override;
  int MacroSelection() const override;
  void SelectMacroLine(int line) override;
  void FocusMacroList() override;
  int EventLineCount() const override;
  std::string EventLineText(int line) const override;
  void ClearEventLines() override;
  void AppendEventLine(const std::string& text) override;
  int EventSelection() const override;
  void SelectEventLine(int line) override;
  void FocusEventList() override;
  void OpenLineEditor() override;
  void RedrawWindow() override;
  void ShowMessage(const std::string& text) override;

 private:
  CVelmoraDlg& window_;
  QPointer<QLineEdit> repeatCount_;
  QPointer<QLineEdit> macroName_;
  QPointer<QListWidget> macroList_;
  QPointer<CEditableListBox> eventList_;
};

// Makes the key capture: the platform factory's system-wide one where the
// desktop allows it, the window's own on Wayland, nothing where there is no
// display; a test's own (or none) in tests.
using KeyCaptureFactory = std::function<std::unique_ptr<KeyCapture>()>;
std::unique_ptr<KeyCapture> MakeDesktopKeyCapture();

// Shown while recording where only the driver's window can be recorded
// from, in the user's language.
QString WindowRecordingPrompt();
inline constexpr int kWindowRecordingPromptMs = 15000;

// Owned by the window and living as long as it, on the window thread. The
// capture stops when the window ends and when this object goes.
class AdvancedPage : public QObject {
 public:
  AdvancedPage(AppContext& context, CVelmoraDlg& window, KeyCaptureFactory makeCapture);
  ~AdvancedPage() override;

  // Entering and leaving the page.
  void CreateControls();
  void DestroyControls();

  // The page's buttons.
  void AddMacro() { editor_.AddMacro(); }
  void DeleteMacro() { editor_.DeleteMacro(); }
  void SaveRepeatCount() { editor_.SaveRepeatCount(); }
  void ToggleRepeatMode() { editor_.ToggleRepeatMode(); }
  void FillMacroList() { editor_.FillMacroList(); }
  void ToggleRecording();
  // The window has ended: the desktop's keyboard is given back.
  void StopCapture();

  // The editor's press and release counters, for painting.
  void AddLineCounters(skin::PageView& view) const;

  const WindowMacroControls& controls() const { return controls_; }
  MacroEditor& editor() { return editor_; }
  MacroRecorder& recorder() { return recorder_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void StartCapture();
  bool RightButtonReleased(QPoint globalPos);

  AppContext& ctx_;
  CVelmoraDlg& window_;
  WindowMacroControls controls_;
  MacroEditor editor_;
  MacroRecorder recorder_;
  KeyCaptureFactory makeCapture_;
  std::unique_ptr<KeyCapture> capture_;
  // Which run of the capture the keys posted to the window thread belong
  // to; each start and stop counts it on, so that a key still queued when
  // its run stopped is dropped. Window thread only.
  uint64_t captureRun_ = 0;
  bool rememberedLineTaken_ = false;
  QPointer<QMenu> commandMenu_;
};

}  // namespace velmora
