// File work of the configuration slots on a config.ini holding every section
// (Init, Config1..6, CfgReset2..5): one slot saved, and the file work of an
// apply (CurConfig, then slot 6 and the current slot). Every save is durable
// (file and folder fsync'ed), so the figures depend on the file system: each
// save benchmark runs on tmpfs (/dev/shm) and on the disk of the temporary
// folder (check which one that is with df -T).
#include <benchmark/benchmark.h>

#include <filesystem>

#include "config/config_store.h"
#include "platform/linux/durable_file_replacer.h"

namespace {

namespace fs = std::filesystem;
using velmora::ConfigModel;
using velmora::ConfigStore;

// Argument 0: tmpfs; 1: the temporary folder's file system.
fs::path BaseFolder(int64_t where) {
  if (where == 0 && fs::is_directory("/dev/shm")) return "/dev/shm";
  return fs::temp_directory_path();
}

struct Fixture {
  explicit Fixture(int64_t where = 1) : dir(MakeDir(where)) {
    shared.Update([](velmora::ConfigState& state) {
      velmora::SetDefaultConfiguration(state.config);
      state.config.pointerSpeed = 10;
      state.currentSlot = 3;
    });
    store.WriteCurrentSlot();
    for (int slot = 1; slot <= 6; ++slot) store.Save(store.configFile(), slot);
    velmora::ini::Document doc = velmora::ini::Document::Load(store.configFile());
    for (int slot = 2; slot <= 5; ++slot) {
      velmora::WriteSlotRecord(doc, velmora::SlotSection(slot, true), shared.Snapshot().config);
    }
    doc.Save(store.configFile(), files);
  }
  ~Fixture() { fs::remove_all(dir); }

  static fs::path MakeDir(int64_t where) {
    fs::path d = BaseFolder(where) / "velmora-config-bench";
    fs::create_directories(d);
    return d;
  }

  fs::path dir;
  velmora::DurableFileReplacer files{dir / "state"};
  ConfigModel shared;
  ConfigStore store{dir / "config.ini", shared, files};
};

// Each save changes a value: a slot saved back with the bytes it has leaves
// the file alone (no replacement, no fsync), which is not what is measured.
uint8_t OtherPointerSpeed(uint8_t speed) {
  return speed == 10 ? 9 : 10;
}

void BM_SaveSlot(benchmark::State& state) {
  Fixture f(state.range(0));
  for (auto _ : state) {
    f.shared.Update(
        [](velmora::ConfigState& s) { s.config.pointerSpeed = OtherPointerSpeed(s.config.pointerSpeed); });
    benchmark::DoNotOptimize(f.store.Save(f.store.configFile(), 3));
  }
  state.SetLabel(std::string(state.range(0) == 0 ? "tmpfs" : "temporary folder's disk") +
                 ": 23 keys, one replacement with fsync of file and folder");
}
BENCHMARK(BM_SaveSlot)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_ApplyFileWork(benchmark::State& state) {
  Fixture f(state.range(0));
  velmora::MouseConfig config = f.shared.Snapshot().config;
  for (auto _ : state) {
    config.pointerSpeed = OtherPointerSpeed(config.pointerSpeed);
    f.store.SaveApplied(3, config);
    f.store.Save(f.store.configFile(), 3, config);
  }
  state.SetLabel("CurConfig and Config6 in one replacement, then the current slot");
}
BENCHMARK(BM_ApplyFileWork)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_LoadSlot(benchmark::State& state) {
  Fixture f;
  for (auto _ : state) f.store.Load(f.store.configFile(), 3, false);
}
BENCHMARK(BM_LoadSlot)->Unit(benchmark::kMicrosecond);

}  // namespace
