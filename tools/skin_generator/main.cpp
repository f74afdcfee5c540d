// Writes the default skin into a folder, and optionally screenshots of it.
//   velmora-skin-generator <skins folder> [--screens <folder>]
#include <QGuiApplication>
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tools/skin_generator/skin_design.h"

// Writes the skin first and then, with --screens, composes the previews from the files in that
// same folder, so the pictures depend on the skin having been written. Wrong arguments give exit
// code 2, a skin file that cannot be written gives 1.
int main(int argc, char** argv) {
  // Drawing needs fonts but no display.
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QGuiApplication app(argc, argv);
  if (argc != 2 && !(argc == 4 && std::string(argv[2]) == "--screens")) {
    std::fprintf(stderr, "usage: %s <skins folder> [--screens <folder>]\n", argv[0]);
    return 2;
  }
  namespace design = velmora::skin::design;
  const std::filesystem::path folder = argv[1];
  std::string failed;
  if (!design::WriteSkin(folder, &failed)) {
    std::fprintf(stderr, "cannot write %s\n", failed.c_str());
    return 1;
  }
  if (argc == 4) {
    const std::filesystem::path screens = argv[3];
    std::filesystem::create_directories(screens);
    const auto layout = design::DefaultLayout();
    // hover and pressed are indices into the page's own button table. On the main page 18 is the
    // second function field (17 + 1) and 0 is Save; on the advanced page 2 is Add and 7 the macro
    // mode button.
    const struct {
      const char* name;
      int page, hover, pressed;
    } shots[] = {{"skin_main.png", 0, 18, 0}, {"skin_advanced.png", 1, 2, 7}, {"skin_color.png", 2, 2, 0}};
    for (const auto& shot : shots) {
      design::ComposePreview(folder, layout, shot.page, shot.hover, shot.pressed)
          .save(QString::fromStdString((screens / shot.name).string()));
    }
    design::ComposeWarningPreview(folder, layout, 0)
        .save(QString::fromStdString((screens / "skin_warning.png").string()));
    design::ComposeMenuPreview(folder, layout, 7)
        .save(QString::fromStdString((screens / "skin_menu.png").string()));
  }
  return 0;
}
