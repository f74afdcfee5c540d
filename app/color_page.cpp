#include "app/color_page.h"

namespace velmora {

ColorPage::ColorPage(AppContext& context, QWidget& window)
    : ctx_(context),
      window_(window),
      preview_({
          .onColorPage = [this] { return ctx_.pointer.currentPage.load() == skin::kPageColor; },
          .read =
              [this] {
                const ConfigState s = ctx_.config.Snapshot();
                return skin::LedPreview::Inputs{s.applied.ledInEffect, s.config.dpiLevel};
              },
          // The worker's thread may only post: the repaint runs on the window's.
          .requestRepaint = [this] { QMetaObject::invokeMethod(&window_, [this] { window_.update(); }); },
          .sleep = {},
      }) {}

void ColorPage::EnsureLedPreview() {
  preview_.Start();
}

}  // namespace velmora
