// The advanced page's macro editor and recording in the main window: the
// editor over the window's four controls, the recorder with the desktop's
// key capture, and the routing of the window's right-button releases, key
// events and event-list menu commands to them.
#pragma once

#include <QMenu>
#include <QObject>
#include <QPointer>
#include <memory>

#include "app/app_context.h"
#include "macros/macro_editor.h"
#include "macros/macro_recorder.h"
#include "platform/key_capture.h"
#include "platform/platform_bindings.h"

namespace velmora {

class CVelmoraDlg;

// MacroEditorControls over the window's advanced-page controls. The controls
// exist only while that page shows; reading a missing one gives nothing and
// changing it does nothing. Window thread.
class WindowMacroControls : public MacroEditorControls {
 public:
  explicit WindowMacroControls(CVelmoraDlg& window) : window_(window) {}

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
};

// Makes the key capture: the platform factory's system-wide one where the
// desktop allows it, the window's own on Wayland, nothing where there is no
// display; a test's own in tests.
using KeyCaptureFactory = std::function<std::unique_ptr<KeyCapture>()>;
std::unique_ptr<KeyCapture> MakeDesktopKeyCapture();

// Shown while recording where only the driver's window can be recorded from.
inline constexpr char kWindowRecordingPrompt[] =
    "Recording the keys you type into this window. This desktop (Wayland) lets no program "
    "record keys typed into other windows. Click Record again to stop.";
inline constexpr int kWindowRecordingPromptMs = 15000;

using KeyCaptureFactory = std::function<std::unique_ptr<KeyCapture>()>;

// Lives as long as the window's features, on the window thread. The capture
// stops when the window finishes and when this object goes.
class MacroFeatures : public QObject {
 public:
  MacroFeatures(AppContext& context, CVelmoraDlg& window, KeyCaptureFactory makeCapture = MakeDesktopKeyCapture);
  ~MacroFeatures() override;

  void AddMacro() { editor_.AddMacro(); }
  void DeleteMacro() { editor_.DeleteMacro(); }
  void SaveRepeatCount() { editor_.SaveRepeatCount(); }
  void ToggleRepeatMode() { editor_.ToggleRepeatMode(); }
  void FillMacroList() { editor_.FillMacroList(); }
  void ToggleRecording();

  MacroEditor& editor() { return editor_; }
  MacroRecorder& recorder() { return recorder_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ControlsCreated();
  void StartCapture();
  void StopCapture();
  bool RightButtonReleased(QPoint globalPos);

  AppContext& ctx_;
  CVelmoraDlg& window_;
  WindowMacroControls controls_;
  MacroEditor editor_;
  MacroRecorder recorder_;
  KeyCaptureFactory makeCapture_;
  std::unique_ptr<KeyCapture> capture_;
  bool rememberedLineTaken_ = false;
  QPointer<QMenu> commandMenu_;
};

}  // namespace velmora
