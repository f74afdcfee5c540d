// The pages' state markers, drawn over the hovered button: the main page's
// current level, slider knobs, level boxes, wheel and click markers; the
// advanced page's record, pointer speed and macro modes; the color page's
// light mode and light preview.
#pragma once

#include <QImage>
#include <QPainter>
#include <functional>

#include "config/config_store.h"
#include "skin/led_preview.h"
#include "skin/page_painter.h"
#include "skin/skin_layout.h"

namespace velmora::skin {

// What the markers show beyond the PageView, read once per paint.
struct MarkerState {
  // The configuration being edited and the slider stops.
  ConfigState config;
  // repeatMode of the selected macro.
  int32_t repeatMode = 0;
  // The light preview's look (LedPreview::look()).
  LedLook preview;
};

// Draws view.page's markers, each layer over the previous one. Markers whose
// index would leave its table (values from an edited file) are not drawn; an
// image that is missing or cannot be decoded leaves its layer out.
// dpi_slider.jpg and the two preview images are decoded from the skins folder
// at every call.
void DrawPageMarkers(QPainter& painter, const SkinLayout& layout, const PageView& view,
                     const PageImages& images, const MarkerState& state);

// The overlay the window paints with: the hovered button, then the markers of
// the state that source gives (called on the painting thread once per paint).
class MarkerOverlay : public PageOverlay {
 public:
  using StateSource = std::function<MarkerState()>;
  explicit MarkerOverlay(StateSource source) : source_(std::move(source)) {}

  QRegion ChangedArea(const SkinLayout& layout, const PageView& before, const PageView& after) const override;

 protected:
  void DrawStateMarkers(QPainter& painter, const SkinLayout& layout, const PageView& view,
                        const PageImages& images) const override;

 private:
  StateSource source_;
};

}  // namespace velmora::skin
