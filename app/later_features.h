// The window's operations that belong to later work: the function menus and
// warning window, the resolution slider and light preview, and the macro
// editor. The main window calls them at the moments its pointer handling and
// painting fix; the bodies here do nothing and are the place where those
// issues plug in (a subclass given to CVelmoraDlg).
#pragma once

#include "skin/page_painter.h"

namespace velmora {

class LaterFeatures {
 public:
  virtual ~LaterFeatures() = default;

  // Function menus: opened from the main page's function fields (mouse
  // button 1..6), closed by the next press on the main page, and a close
  // left pending by a sub-menu carried out at the start of a paint.
  // The overlay painting draws at its step 5; nullptr: the base overlay,
  // which copies the hovered button and draws no state markers.
  virtual const skin::PageOverlay* Overlay() const { return nullptr; }

  virtual void OpenFunctionMenu(int /*mouseButton*/) {}
  virtual void CloseFunctionMenu() {}
  virtual void BeforePaint() {}

  // The resolution controls of the main page and the color page's preview
  // worker (started when the color page is entered and not running).
  virtual void ToggleLevelEnable(int /*level*/) {}
  virtual void SelectLevel(int /*level*/) {}
  virtual void SetLevelStep(int /*level*/, int /*step*/) {}
  virtual void EnsureLedPreview() {}

  // The macro editor of the advanced page.
  virtual void AddMacro() {}
  virtual void DeleteMacro() {}
  virtual void ToggleRecording() {}
  virtual void SaveRepeatCount() {}
  virtual void ToggleRepeatMode() {}
  virtual void FillMacroList() {}
};

}  // namespace velmora
