// The Qt side of the skin: decoding its images and building window shapes
// from mask images.
#pragma once

#include <QImage>
#include <QRect>
#include <QRegion>
#include <filesystem>
#include <optional>

#include "skin/skin_layout.h"

namespace velmora::skin {

// Decodes a skin image; the format comes from the file's content, not its
// name (a JPEG named .bmp still loads). A null image when the file is missing
// or cannot be decoded.
QImage LoadSkinImage(const std::filesystem::path& file);

// A new image of size and format whose pixels are not yet set. A large one
// (a page, the window's back buffer) lives in memory of its own that is
// quick to fill on first use (platform/large_buffer.h).
QImage NewImage(QSize size, QImage::Format format);

// The light-pixel rule of mask images: a pixel whose red, green and blue are
// each above this value is cut out of the shape.
inline constexpr int kMaskLightThreshold = 100;

// The shape a mask image gives: every pixel that is not light. Built from
// per-row runs merged into bands, never pixel by pixel.
QRegion MaskRegion(const QImage& mask);

struct WindowShape {
  int32_t width = 0;
  int32_t height = 0;
  QRegion windowRegion;
  // windowRegion with macroNameRect, eventListRect and macroListRect toggled
  // (exclusive-or): cut out where they lie inside the window, added back
  // where they cover cut-away pixels. repeatCountRect is not toggled.
  QRegion repaintRegion;
};

// Shape of the main window from its decoded mask and the macro control
// rectangles already in layout. nullopt for a null mask.
std::optional<WindowShape> BuildWindowShape(const QImage& mask, const SkinLayout& layout);

// Start-up's shape step: decodes main_mask.jpg from the skins folder, builds
// the shape and sets layout.windowWidth and windowHeight. nullopt (layout
// unchanged) when the mask is missing or cannot be decoded.
std::optional<WindowShape> LoadWindowShape(SkinLayout& layout);

// The area a SkinButton covers (x .. x + width - 1); empty for sizes <= 0.
QRect ToQRect(const SkinButton& button);
// The area of a corner rectangle (right and bottom exclusive); empty when it
// is inverted.
QRect ToQRect(const CornerRect& rect);

}  // namespace velmora::skin
