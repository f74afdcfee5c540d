// Loading the shipped skin: the window shape from main_mask.jpg (target below
// 5 ms for the region building), and the INI layout of start-up.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <cstdlib>
#include <filesystem>

#include "skin/skin_images.h"
#include "skin/skin_layout.h"

namespace {

using namespace velmora::skin;

std::filesystem::path Skins() {
  return std::filesystem::path(VELMORA_SOURCE_DIR) / "skins";
}

void BM_MaskRegionOfShippedMask(benchmark::State& state) {
  const QImage mask = LoadSkinImage(Skins() / files::kMainMask);
  if (mask.isNull()) state.SkipWithError("main_mask.jpg missing");
  for (auto _ : state) benchmark::DoNotOptimize(MaskRegion(mask));
}
BENCHMARK(BM_MaskRegionOfShippedMask)->Unit(benchmark::kMillisecond);

// Both regions with the three toggled rectangles, from the decoded mask.
void BM_WindowShapeOfShippedMask(benchmark::State& state) {
  SkinLayout layout;
  LoadPageLayout(Skins(), layout, nullptr);
  const QImage mask = LoadSkinImage(Skins() / files::kMainMask);
  for (auto _ : state) benchmark::DoNotOptimize(BuildWindowShape(mask, layout));
}
BENCHMARK(BM_WindowShapeOfShippedMask)->Unit(benchmark::kMillisecond);

// Start-up's whole shape step, decoding the JPEG included.
void BM_LoadWindowShapeFromFile(benchmark::State& state) {
  SkinLayout layout;
  LoadPageLayout(Skins(), layout, nullptr);
  for (auto _ : state) benchmark::DoNotOptimize(LoadWindowShape(layout));
}
BENCHMARK(BM_LoadWindowShapeFromFile)->Unit(benchmark::kMillisecond);

// Start-up's skin steps 7 and 9: 173 keys, each read from its file.
void BM_LoadSkinLayout(benchmark::State& state) {
  for (auto _ : state) {
    SkinLayout layout;
    benchmark::DoNotOptimize(LoadPageLayout(Skins(), layout, nullptr) && LoadWarningLayout(layout, nullptr));
  }
}
BENCHMARK(BM_LoadSkinLayout)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
