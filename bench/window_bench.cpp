// One paint of each page of the main window with the shipped skin, as the
// window does it: the page's three images decoded from disk, then the page
// composed with hover, slot, tab and texts (target below 10 ms per page).
#include <benchmark/benchmark.h>

#include <QApplication>

#include "skin/page_painter.h"
#include "skin/skin_images.h"

namespace velmora::skin {
namespace {

const SkinLayout& Layout() {
  static const SkinLayout layout = [] {
    SkinLayout l;
    LoadPageLayout(VELMORA_SOURCE_DIR "/skins", l, [](std::string_view) {});
    LoadWindowShape(l);
    return l;
  }();
  return layout;
}

PageView BusyView(int page) {
  PageView view;
  view.page = page;
  view.currentSlot = 2;
  view.hoverMain = 6;
  view.hoverColor = 1;
  view.hoverAdvanced = 3;
  view.driverRunning = false;
  view.buttonToClick = 6;
  view.buttonCodes = {1, 2, 3, 5, 4, 6};
  return view;
}

void BM_FullPaint(benchmark::State& state) {
  const int page = static_cast<int>(state.range(0));
  const SkinLayout& layout = Layout();
  if (layout.windowWidth == 0) state.SkipWithError("skin missing");
  const PageView view = BusyView(page);
  const PageOverlay overlay;
  for (auto _ : state) {
    const QImage image = PaintPage(layout, view, LoadPageImages(layout, page), overlay);
    benchmark::DoNotOptimize(image.constBits());
  }
}
BENCHMARK(BM_FullPaint)->Arg(kPageMain)->Arg(kPageAdvanced)->Arg(kPageColor)->Unit(benchmark::kMillisecond);

// The composition alone, images already decoded: what decoding costs is the
// difference.
void BM_ComposeOnly(benchmark::State& state) {
  const int page = static_cast<int>(state.range(0));
  const SkinLayout& layout = Layout();
  const PageImages images = LoadPageImages(layout, page);
  const PageView view = BusyView(page);
  const PageOverlay overlay;
  for (auto _ : state) {
    const QImage image = PaintPage(layout, view, images, overlay);
    benchmark::DoNotOptimize(image.constBits());
  }
}
BENCHMARK(BM_ComposeOnly)->Arg(kPageMain)->Arg(kPageAdvanced)->Arg(kPageColor)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velmora::skin

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  velmora::skin::RegisterSkinFonts();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
