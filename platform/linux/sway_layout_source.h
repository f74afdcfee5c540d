// The layout of sway's keyboards, through sway's IPC socket ($SWAYSOCK): the
// active layout of the driver's own virtual device where sway lists it (its
// keys are the ones the layout turns into text), else of the first keyboard;
// its changes from the socket's input events (a layout switch, a new
// keymap, a keyboard added).
#pragma once

#include <array>
#include <atomic>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "platform/keyboard_layout.h"
#include "platform/linux/wake_pipe.h"

namespace velmora {

// Pure: from the answer to GET_INPUTS (a JSON array of inputs), the active
// layout's description ("French") of the keyboard named `preferred`, else
// of the first keyboard that has one. An empty string when the answer
// lists no keyboard; nullopt when it is not such an array.
std::optional<std::string> SwayActiveLayoutDescription(std::string_view getInputsAnswer,
                                                       std::string_view preferred);

class SwayLayoutSource final : public LayoutSource {
 public:
  explicit SwayLayoutSource(std::string socketPath);
  // Stops the watching thread.
  ~SwayLayoutSource() override;
  SwayLayoutSource(const SwayLayoutSource&) = delete;
  SwayLayoutSource& operator=(const SwayLayoutSource&) = delete;

  std::string mechanism() const override { return "sway's IPC (" + socketPath_ + ")"; }
  // nullopt when sway does not answer, or its keyboard's layout is not one
  // xkeyboard-config describes. While sway lists no keyboard yet (the
  // driver's device is being added), the US places.
  std::optional<KeyboardLayout> Read() override;
  bool Watch(Callback onChange) override;

 private:
  void Run(int socket, Callback onChange);

  const std::string socketPath_;
  // The layouts compiled so far, by sway's description: sway announces
  // every change of any input, and finding a description reads all of
  // xkeyboard-config's list. Read's alone: before Watch the caller's,
  // then the watching thread's.
  std::map<std::string, KeyboardLayout> compiled_;
  std::thread thread_;
  std::atomic<bool> stopRequested_{false};
  WakePipe wakePipe_;
};

}  // namespace velmora
