/*
 * Paints the markers that show current state over a skinned page: levels, knobs, chosen modes and
 * the light preview. MarkerOverlay::DrawStateMarkers fetches a MarkerState and DrawPageMarkers
 * passes it to the drawing function of the page in view. Most markers are a button's rectangle
 * copied from the page's own over or down image; the knobs and two of the preview looks have skin
 * images of their own. MarkerOverlay::ChangedArea tells which part to repaint, and shares
 * ClickMarkerShown with DrawMain so that both agree on when the blinking marker is there.
 */
#include "skin/page_overlays.h"

#include <cstddef>

#include "skin/dpi_controls.h"
#include "skin/skin_image_cache.h"
#include "skin/skin_images.h"

namespace velmora::skin {
namespace {

inline constexpr int kColorPreview = 11;
// Preview colours that take the page's own images: 1 pink is the resting
// image itself, 2 red the hover image, 3 purple the pressed image.
inline constexpr int kPreviewBlue = 0;
inline constexpr int kPreviewRed = 2;
inline constexpr int kPreviewPurple = 3;

template <std::size_t N>
const SkinButton* ButtonAt(const std::array<SkinButton, N>& table, int index) {
  // The sign is tested first, as a negative index cast to size_t would become a huge number. Index
  // N is already out: a table of 12 takes 0 to 11.
  if (index < 0 || static_cast<std::size_t>(index) >= N) return nullptr;
  return &table[static_cast<std::size_t>(index)];
}

template <std::size_t N>
void CopyAt(QPainter& painter, const QImage& source, const std::array<SkinButton, N>& table, int index) {
  // An index outside the table draws nothing.
  if (const SkinButton* b = ButtonAt(table, index)) CopyButton(painter, source, *b);
}

// The button-to-click marker while the driver waits for that click; it
// blinks with the prompt (over image while the number shows, down otherwise).
std::optional<int> ClickMarkerShown(const PageView& view) {
  if (view.page != kPageMain || view.driverRunning) return std::nullopt;
  return ClickMarker(view.buttonToClick);
}

// The knob image's top-left corner, cut to the stop's size, at the stop.
void DrawKnob(QPainter& painter, const QImage& knob, const SkinButton& stop) {
  if (knob.isNull() || stop.IsEmpty()) return;
  painter.drawImage(QPoint(stop.x, stop.y), knob, QRect(0, 0, stop.width, stop.height));
}

// Later copies cover earlier ones where they overlap, so the knobs lie over the current level's
// marker and the click marker comes last.
void DrawMain(QPainter& painter, const SkinLayout& layout, const PageView& view, const PageImages& images,
              const MarkerState& state) {
  const MainMarkers markers = MainPageMarkers(state.config);
  CopyAt(painter, images.down, layout.mainButtons, markers.currentLevel);
  const QImage knob = CachedSkinImage(layout.File(files::kDpiSlider));
  for (std::size_t level = 0; level < markers.knobs.size(); ++level) {
    if (markers.knobs[level]) {
      // A level without a knob position is skipped, but its box below is still handled.
      if (const SkinButton* stop = ButtonAt(layout.mainButtons, *markers.knobs[level]))
        DrawKnob(painter, knob, *stop);
    }
    if (markers.levelOn[level])
      CopyAt(painter, images.down, layout.mainButtons, kFirstLevelBox + static_cast<int>(level));
  }
  CopyAt(painter, images.down, layout.mainButtons, markers.wheel);
  if (const auto marker = ClickMarkerShown(view))
    CopyAt(painter, view.promptVisible ? images.over : images.down, layout.mainButtons, *marker);
}

void DrawAdvanced(QPainter& painter, const SkinLayout& layout, const PageView& view, const PageImages& images,
                  const MarkerState& state) {
  const MouseConfig& c = state.config.config;
  if (view.recording) CopyAt(painter, images.down, layout.advancedButtons, kAdvancedRecord);
  if (const auto marker = PointerSpeedMarker(c.pointerSpeed))
    CopyAt(painter, images.down, layout.advancedButtons, *marker);
  if (c.macroMode != 0) CopyAt(painter, images.down, layout.advancedButtons, kAdvancedMacroMode);
  // Only the value 1 lights this marker, while any non-zero macroMode lights the one above. The
  // repeat mode comes from the state itself, not from its configuration.
  if (state.repeatMode == 1) CopyAt(painter, images.down, layout.advancedButtons, kAdvancedRepeatMode);
}

void DrawColor(QPainter& painter, const SkinLayout& layout, const PageImages& images,
               const MarkerState& state) {
  if (const auto marker = LightModeMarker(state.config.config.ledStatus))
    CopyAt(painter, images.down, layout.colorButtons, *marker);
  // Indexed without ButtonAt's range check, so colorButtons must have at least 12 entries.
  const SkinButton& preview = layout.colorButtons[kColorPreview];
  // Dark wins over the colour: the grey image is drawn whichever level's colour is set.
  if (state.preview.dark) {
    CopyButton(painter, CachedSkinImage(layout.File(files::kColorPreviewGray)), preview);
    return;
  }
  switch (state.preview.colour) {
    case kPreviewBlue:
      CopyButton(painter, CachedSkinImage(layout.File(files::kColorPreviewBlue)), preview);
      break;
    case kPreviewRed: CopyButton(painter, images.over, preview); break;
    case kPreviewPurple: CopyButton(painter, images.down, preview); break;
    default: break;  // pink: the resting image already shows it
  }
}

}  // namespace

void DrawPageMarkers(QPainter& painter, const SkinLayout& layout, const PageView& view,
                     const PageImages& images, const MarkerState& state) {
  switch (view.page) {
    case kPageMain: DrawMain(painter, layout, view, images, state); break;
    case kPageAdvanced: DrawAdvanced(painter, layout, view, images, state); break;
    case kPageColor: DrawColor(painter, layout, images, state); break;
    default: break;
  }
}

QRegion MarkerOverlay::ChangedArea(const SkinLayout& layout, const PageView& before,
                                   const PageView& after) const {
  QRegion area = PageOverlay::ChangedArea(layout, before, after);
  const auto was = ClickMarkerShown(before);
  const auto is = ClickMarkerShown(after);
  // The same marker in the same blink phase adds nothing. If only promptVisible flips, the
  // marker's rectangle is still added, since its image changes between over and down.
  if (was == is && (!is || before.promptVisible == after.promptVisible)) return area;
  // When the marker moves, the old rectangle is needed to erase it and the new one to draw it.
  for (const auto& marker : {was, is}) {
    if (const SkinButton* b = marker ? ButtonAt(layout.mainButtons, *marker) : nullptr) area += ToQRect(*b);
  }
  return area;
}

void MarkerOverlay::DrawStateMarkers(QPainter& painter, const SkinLayout& layout, const PageView& view,
                                     const PageImages& images) const {
  // The source is asked once per draw, so all markers of one paint come from the same state;
  // without a source none are drawn.
  if (source_) DrawPageMarkers(painter, layout, view, images, source_());
}

}  // namespace velmora::skin
