// The color page's light preview: the sequence as a pure model, and the
// worker that steps it while the color page is shown. No Qt.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace velmora::skin {

// Light modes in effect that the preview follows.
inline constexpr int kLedModeFast = 1;    // cycles with the short period
inline constexpr int kLedModeSteady = 2;  // the current level's colour, lit
inline constexpr int kLedModeOff = 3;     // unlit grey

inline constexpr std::chrono::milliseconds kLedPeriodFast{800};
inline constexpr std::chrono::milliseconds kLedPeriod{1200};
inline constexpr std::chrono::milliseconds kLedLevelHold{2000};

// The preview colours stand for the four levels: 0 blue, 1 pink, 2 red,
// 3 purple.
struct LedLook {
  int colour = 0;
  bool dark = false;
  bool operator==(const LedLook&) const = default;
};

// What one step asks of the worker: when hold is non-zero, repaint and wait
// that long first (the new current level shown); then repaint and wait period.
struct LedStepTiming {
  std::chrono::milliseconds hold{0};
  std::chrono::milliseconds period{0};
};

class LedPreviewModel {
 public:
  // Starts on the colour of the current level, lit.
  explicit LedPreviewModel(int dpiLevel);

  // One step by the light mode in effect and the current level (levels out
  // of 0..3 are clamped, as apply clamps them).
  LedStepTiming Step(int ledInEffect, int dpiLevel);

  const LedLook& look() const { return look_; }

 private:
  LedLook look_;
  int rememberedLevel_ = 0;
};

// The worker thread. Reads through its callbacks only and writes only its own
// look; the overlay reads look() from the user-interface thread.
class LedPreview {
 public:
  struct Inputs {
    int ledInEffect = 0;
    int dpiLevel = 0;
  };
  struct Hooks {
    // Whether the color page is still shown (any thread may call it).
    std::function<bool()> onColorPage;
    // The light mode in effect and the current level, read afresh each step.
    std::function<Inputs()> read;
    // Asks the window to repaint; must only post to the user-interface
    // thread, never touch a widget.
    std::function<void()> requestRepaint;
    // Waits; unless a test passes its own clock, a wait that the destructor
    // cuts short.
    std::function<void(std::chrono::milliseconds)> sleep;
  };

  explicit LedPreview(Hooks hooks);
  // Ends a running worker and waits for it: the default wait returns at
  // once, and the worker makes no further step or repaint request.
  ~LedPreview();
  LedPreview(const LedPreview&) = delete;
  LedPreview& operator=(const LedPreview&) = delete;

  // Starts the worker unless one runs (user-interface thread). False when it
  // was already running.
  bool Start();
  // Written by the worker, read by the user-interface thread.
  bool running() const { return running_.load(); }
  LedLook look() const { return {colour_.load(), dark_.load()}; }

 private:
  void Run();
  bool Shown() const;
  void PreviewWhileShown();
  void Publish(const LedLook& look);

  Hooks hooks_;
  std::thread thread_;
  std::mutex sleepMutex_;
  std::condition_variable wake_;
  // Set by the destructor (user-interface thread), read by the worker.
  std::atomic<bool> stopping_{false};
  std::atomic<bool> running_{false};
  std::atomic<int> colour_{0};
  std::atomic<bool> dark_{false};
};

}  // namespace velmora::skin
