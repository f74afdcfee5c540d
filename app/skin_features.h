// The window's operations of the resolution controls, the page markers with
// the light preview, and the function menus with their warning window,
// plugged into CVelmoraDlg through LaterFeatures, and the macro editor with
// its recording (MacroFeatures).
#pragma once

#include <QWidget>
#include <memory>

#include "app/app_context.h"
#include "app/later_features.h"
#include "app/macro_features.h"
#include "skin/function_menu.h"
#include "skin/led_preview.h"
#include "skin/page_overlays.h"

namespace velmora {

class SkinFeatures : public LaterFeatures {
 public:
  // window: the main window the menus belong to and that repaints; both
  // outlive this object. Window thread.
  SkinFeatures(AppContext& context, CVelmoraDlg& window, KeyCaptureFactory makeCapture = MakeDesktopKeyCapture);
  ~SkinFeatures() override;

  const skin::PageOverlay* Overlay() const override { return &overlay_; }

  void OpenFunctionMenu(int mouseButton) override;
  void CloseFunctionMenu() override;
  void BeforePaint() override;

  void ToggleLevelEnable(int level) override;
  void SelectLevel(int level) override;
  void SetLevelStep(int level, int step) override;
  void EnsureLedPreview() override;

  void AddMacro() override { macros_->AddMacro(); }
  void DeleteMacro() override { macros_->DeleteMacro(); }
  void ToggleRecording() override { macros_->ToggleRecording(); }
  void SaveRepeatCount() override { macros_->SaveRepeatCount(); }
  void ToggleRepeatMode() override { macros_->ToggleRepeatMode(); }
  void FillMacroList() override { macros_->FillMacroList(); }

  skin::FunctionMenus& menus() { return *menus_; }
  MacroFeatures& macros() { return *macros_; }

 private:
  skin::MarkerState Markers() const;

  AppContext& ctx_;
  QWidget& window_;
  skin::LedPreview preview_;
  skin::MarkerOverlay overlay_;
  std::unique_ptr<skin::FunctionMenus> menus_;
  std::unique_ptr<MacroFeatures> macros_;
};

}  // namespace velmora
