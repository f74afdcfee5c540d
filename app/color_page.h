// The color page's light preview: a worker that steps the preview while the
// page is shown and asks the window to repaint after each step. Made and
// called on the window thread.
#pragma once

#include <QWidget>

#include "app/app_context.h"
#include "skin/led_preview.h"

namespace velmora {

class ColorPage {
 public:
  // window: repainted after each step of the preview; it and context outlive
  // this object, whose destruction ends a running worker.
  ColorPage(AppContext& context, QWidget& window);

  // Starts the preview's worker unless one is running (entering the page).
  void EnsureLedPreview();
  // What the preview shows now, for painting.
  skin::LedLook previewLook() const { return preview_.look(); }

 private:
  AppContext& ctx_;
  QWidget& window_;
  skin::LedPreview preview_;
};

}  // namespace velmora
