// Painting the main window with the shipped skin, as the window does it: its
// images come from the image cache (decoded once, each file looked at for a
// change at every paint), and a hover change repaints only what it changed.
// Targets: a hover change below 1 ms (median), a warm full page below 2 ms.
#include <benchmark/benchmark.h>

#include <QApplication>

#include "skin/page_overlays.h"
#include "skin/page_painter.h"
#include "skin/skin_image_cache.h"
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

MarkerState Markers() {
  MarkerState state;
  state.config.config.dpiEnabled = {true, true, false, true};
  state.config.config.dpiLevel = 1;
  state.config.sliderStops = {46, 52, 55, 64};
  state.config.config.pointerSpeed = 9;
  return state;
}

// One hover change on the main page, from one function field to the next, as
// the window paints it into its back buffer: the changed area worked out from
// the two views, then the page painted within it.
void BM_HoverRepaint(benchmark::State& state) {
  const SkinLayout& layout = Layout();
  const MarkerOverlay overlay([] { return Markers(); });
  PageView shown = BusyView(kPageMain);
  shown.hoverMain = 17;
  QImage buffer = PaintPage(layout, shown, LoadPageImages(layout, kPageMain), overlay);
  QPainter painter(&buffer);
  for (auto _ : state) {
    PageView next = shown;
    next.hoverMain = shown.hoverMain == 17 ? 18 : 17;
    const QRegion area = ChangedArea(layout, shown, next, overlay);
    PaintPage(painter, area, layout, next, LoadPageImages(layout, kPageMain), overlay);
    shown = next;
    benchmark::DoNotOptimize(buffer.constBits());
  }
}
BENCHMARK(BM_HoverRepaint)->Unit(benchmark::kMillisecond);

void BM_FullPagePaint(benchmark::State& state) {
  const int page = static_cast<int>(state.range(0));
  const SkinLayout& layout = Layout();
  const PageView view = BusyView(page);
  const MarkerOverlay overlay([] { return Markers(); });
  LoadPageImages(layout, page);  // warm: the images are in the cache
  for (auto _ : state) {
    const QImage image = PaintPage(layout, view, LoadPageImages(layout, page), overlay);
    benchmark::DoNotOptimize(image.constBits());
  }
}
BENCHMARK(BM_FullPagePaint)
    ->Arg(kPageMain)
    ->Arg(kPageAdvanced)
    ->Arg(kPageColor)
    ->Unit(benchmark::kMillisecond);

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
