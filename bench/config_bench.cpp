// File work of the configuration slots on a config.ini holding every section
// (Init, Config1..6, CfgReset2..5): one slot saved, and the file work of an
// apply (CurConfig, then slot 6 and the current slot).
#include <benchmark/benchmark.h>

#include <filesystem>

#include "config/config_store.h"

namespace {

namespace fs = std::filesystem;
using velmora::ConfigStore;
using velmora::SharedConfig;

struct Fixture {
  Fixture() {
    velmora::SetDefaultConfiguration(shared.state.config);
    shared.state.config.pointerSpeed = 10;
    shared.state.currentSlot = 3;
    store.WriteCurrentSlot();
    for (int slot = 1; slot <= 6; ++slot) store.Save(store.configFile(), slot);
    velmora::ini::Document doc = velmora::ini::Document::Load(store.configFile());
    for (int slot = 2; slot <= 5; ++slot) {
      velmora::WriteSlotRecord(doc, velmora::SlotSection(slot, true), shared.state.config);
    }
    doc.Save(store.configFile());
  }
  ~Fixture() { fs::remove_all(dir); }

  static fs::path MakeDir() {
    fs::path d = fs::temp_directory_path() / "velmora-config-bench";
    fs::create_directories(d);
    return d;
  }

  fs::path dir = MakeDir();
  SharedConfig shared;
  ConfigStore store{dir / "config.ini", shared};
};

void BM_SaveSlot(benchmark::State& state) {
  Fixture f;
  for (auto _ : state) benchmark::DoNotOptimize(f.store.Save(f.store.configFile(), 3));
  state.SetLabel("23 keys, one file replacement");
}
BENCHMARK(BM_SaveSlot)->Unit(benchmark::kMicrosecond);

void BM_ApplyFileWork(benchmark::State& state) {
  Fixture f;
  const velmora::ConfigState current = f.shared.Snapshot();
  for (auto _ : state) {
    f.store.SaveApplied(3, current.config);
    f.store.Save(f.store.configFile(), 3, current.config);
  }
  state.SetLabel("CurConfig and Config6 in one replacement, then the current slot");
}
BENCHMARK(BM_ApplyFileWork)->Unit(benchmark::kMicrosecond);

void BM_LoadSlot(benchmark::State& state) {
  Fixture f;
  for (auto _ : state) f.store.Load(f.store.configFile(), 3, false);
}
BENCHMARK(BM_LoadSlot)->Unit(benchmark::kMicrosecond);

}  // namespace
