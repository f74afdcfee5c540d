// The default skin's design: the layout every image and INI file of the
// shipped skin is generated from, the drawing of its images, and a preview
// that composes pages from the generated files.
#pragma once

#include <QImage>
#include <array>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "skin/skin_layout.h"

namespace velmora::skin::design {

inline constexpr int kWindowWidth = 840;
inline constexpr int kWindowHeight = 560;

// The layout of the default skin: every rectangle and text, the function
// names and the window size. skinsFolder is left empty.
SkinLayout DefaultLayout();

// The INI files of the default skin (file name, bytes): UTF-16LE with a BOM
// and CRLF lines, as Windows tools write them.
std::vector<std::pair<std::string, std::string>> IniFiles(const SkinLayout& layout);

// Every image of the default skin (file name, image), drawn from layout.
std::vector<std::pair<std::string, QImage>> Images(const SkinLayout& layout);

// Writes the INI files and images into folder (created if needed); false on
// the first file that could not be written, named in *error.
bool WriteSkin(const std::filesystem::path& folder, std::string* error);

// A page (0 main, 1 advanced, 2 color) composed from the skin files in
// folder the way the window paints it: resting image, one button hovered
// and one pressed, the page's usual state markers, the frame and the texts.
// hover and pressed index the page's own table (255 none).
QImage ComposePreview(const std::filesystem::path& folder, const SkinLayout& layout, int page, int hover,
                      int pressed);

// The warning window and the function menu (with row 7 hovered and its
// sub-menu open), composed from the skin files likewise.
QImage ComposeWarningPreview(const std::filesystem::path& folder, const SkinLayout& layout, int hover);
QImage ComposeMenuPreview(const std::filesystem::path& folder, const SkinLayout& layout, int hotRow);

}  // namespace velmora::skin::design
