#include "platform/linux/evdev_key_capture.h"

#include <fcntl.h>
#include <libevdev/libevdev.h>
#include <linux/input.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "platform/linux/evdev_key_table.h"
#include "platform/linux/uinput_input_sink.h"
#include "platform/log.h"

namespace velmora {
namespace {

constexpr unsigned int kLetterKeys[] = {KEY_A, KEY_B, KEY_C, KEY_D, KEY_E, KEY_F, KEY_G, KEY_H, KEY_I,
                                        KEY_J, KEY_K, KEY_L, KEY_M, KEY_N, KEY_O, KEY_P, KEY_Q, KEY_R,
                                        KEY_S, KEY_T, KEY_U, KEY_V, KEY_W, KEY_X, KEY_Y, KEY_Z};
constexpr unsigned int kKeypadDigits[] = {KEY_KP0, KEY_KP1, KEY_KP2, KEY_KP3, KEY_KP4,
                                          KEY_KP5, KEY_KP6, KEY_KP7, KEY_KP8, KEY_KP9};

constexpr int kKeyPressed = 1;
constexpr int kKeyReleased = 0;

struct OpenedNode {
  int fd = -1;
  libevdev* device = nullptr;
};

// The node's device, or nothing when it cannot be opened (no access, gone
// meanwhile) or libevdev cannot read its description.
std::optional<OpenedNode> OpenNode(const std::filesystem::path& node) {
  const int fd = open(node.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  libevdev* device = nullptr;
  if (libevdev_new_from_fd(fd, &device) != 0) {
    close(fd);
    return std::nullopt;
  }
  return OpenedNode{fd, device};
}

// The event nodes of folder in the kernel's order (event2 before event10).
std::vector<std::filesystem::path> EventNodes(const std::filesystem::path& folder) {
  std::vector<std::pair<long, std::filesystem::path>> numbered;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("event", 0) != 0) continue;
    numbered.emplace_back(std::strtol(name.c_str() + 5, nullptr, 10), entry.path());
  }
  std::sort(numbered.begin(), numbered.end());
  std::vector<std::filesystem::path> nodes;
  for (auto& [number, path] : numbered) nodes.push_back(std::move(path));
  return nodes;
}

// Whether the kernel has a key of the node's device down now. Its state
// counts every event, those no reader has taken yet included; when it cannot
// be asked, a key is taken to be down (the keyboard is then not grabbed).
bool AnyKeyDown(int fd) {
  unsigned long keys[KEY_MAX / (8 * sizeof(unsigned long)) + 1] = {};
  if (ioctl(fd, EVIOCGKEY(sizeof keys), keys) < 0) return true;
  return std::any_of(std::begin(keys), std::end(keys), [](unsigned long bits) { return bits != 0; });
}

EvdevDeviceUse UseOf(libevdev* device) {
  return UseOfEvdevDevice(
      libevdev_get_name(device) ? libevdev_get_name(device) : "",
      [device](unsigned int code) { return libevdev_has_event_code(device, EV_KEY, code) != 0; });
}

}  // namespace

EvdevDeviceUse UseOfEvdevDevice(std::string_view name, const std::function<bool(unsigned int code)>& hasKey) {
  if (name == UinputInputSink::kDeviceName) return EvdevDeviceUse::kIgnore;
  const bool letters = std::all_of(std::begin(kLetterKeys), std::end(kLetterKeys), hasKey);
  const bool keypad = std::all_of(std::begin(kKeypadDigits), std::end(kKeypadDigits), hasKey);
  if (!letters && !keypad) return EvdevDeviceUse::kIgnore;
  return hasKey(BTN_LEFT) || hasKey(BTN_TOUCH) ? EvdevDeviceUse::kRecordWithoutGrab : EvdevDeviceUse::kRecord;
}

std::optional<CapturedKey> CapturedKeyOfEvdevEvent(unsigned int type, unsigned int code, int value,
                                                   const LayoutKeyMap& layout) {
  // Autorepeat is left out rather than passed on as further presses: the
  // kernel repeats per device, so with two keyboards a key held on one would
  // repeat between the keys typed on the other and record as pressed again.
  if (type != EV_KEY || (value != kKeyPressed && value != kKeyReleased)) return std::nullopt;
  const uint8_t vk = layout.VirtualKey(code);
  if (vk == 0) return std::nullopt;
  return CapturedKey{vk, value == kKeyPressed};
}

EvdevKeyCapture::EvdevKeyCapture(std::filesystem::path folder, std::shared_ptr<const ActiveLayout> layout)
    : folder_(std::move(folder)), layout_(layout ? std::move(layout) : std::make_shared<ActiveLayout>()) {}

EvdevKeyCapture::~EvdevKeyCapture() {
  Stop();
}

std::vector<std::string> EvdevKeyCapture::ReadableKeyboards(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const std::filesystem::path& node : EventNodes(folder)) {
    const std::optional<OpenedNode> opened = OpenNode(node);
    if (!opened) continue;
    if (UseOf(opened->device) != EvdevDeviceUse::kIgnore)
      names.emplace_back(libevdev_get_name(opened->device));
    libevdev_free(opened->device);
    close(opened->fd);
  }
  return names;
}

bool EvdevKeyCapture::Start(Callback onKey) {
  if (running()) return true;
  for (const std::filesystem::path& node : EventNodes(folder_)) {
    const std::optional<OpenedNode> opened = OpenNode(node);
    if (!opened) continue;
    const EvdevDeviceUse use = UseOf(opened->device);
    if (use == EvdevDeviceUse::kIgnore) {
      libevdev_free(opened->device);
      close(opened->fd);
      continue;
    }
    keyboards_.push_back({opened->fd, opened->device, libevdev_get_name(opened->device),
                          use == EvdevDeviceUse::kRecord, false});
  }
  if (keyboards_.empty() || !wakePipe_.Open()) {
    LogWarning(LogCategory::Platform, "no keyboard's event node in " + folder_.string() +
                                          " could be read: nothing is recorded from them");
    for (Keyboard& keyboard : keyboards_) Close(keyboard);
    keyboards_.clear();
    return false;
  }
  std::string names;
  for (Keyboard& keyboard : keyboards_) {
    GrabWhenNoKeyIsDown(keyboard);
    names += (names.empty() ? "\"" : ", \"") + keyboard.name + (keyboard.mayGrab ? "\"" : "\" (not grabbed)");
  }
  LogInfo(LogCategory::Platform, "recording keys system-wide from the keyboards " + names);
  onKey_ = std::move(onKey);
  stopRequested_ = false;
  thread_ = std::thread([this] { Run(); });
  return true;
}

void EvdevKeyCapture::Stop() {
  if (!running()) return;
  stopRequested_ = true;
  wakePipe_.Wake();
  thread_.join();
  for (Keyboard& keyboard : keyboards_) Close(keyboard);
  keyboards_.clear();
  wakePipe_.Close();
  onKey_ = nullptr;
}

void EvdevKeyCapture::Close(Keyboard& keyboard) {
  Ungrab(keyboard);
  libevdev_free(keyboard.device);
  close(keyboard.fd);
  keyboard = Keyboard{};
}

void EvdevKeyCapture::GrabWhenNoKeyIsDown(Keyboard& keyboard) {
  if (!keyboard.mayGrab || keyboard.grabbed) return;
  // A key that is down has had its press reach the desktop: grabbed now, its
  // release would reach the recording alone, and the desktop would repeat
  // the key until the recording ends. The kernel is asked rather than the
  // events read so far: a press queued behind the last release read has
  // reached the desktop as well.
  if (AnyKeyDown(keyboard.fd)) return;
  if (const int result = libevdev_grab(keyboard.device, LIBEVDEV_GRAB); result != 0) {
    // Another program holds it (a key remapper that re-sends its keys through
    // a device of its own, which is read instead): read it all the same.
    LogInfo(LogCategory::Platform,
            "keyboard \"" + keyboard.name + "\" not grabbed: " + std::strerror(-result));
    keyboard.mayGrab = false;
    return;
  }
  keyboard.grabbed = true;
  // A key pressed between the look and the grab reached the desktop too: the
  // keyboard is given back until that key is released.
  if (AnyKeyDown(keyboard.fd)) Ungrab(keyboard);
}

void EvdevKeyCapture::Ungrab(Keyboard& keyboard) {
  if (!keyboard.grabbed) return;
  libevdev_grab(keyboard.device, LIBEVDEV_UNGRAB);
  keyboard.grabbed = false;
}

void EvdevKeyCapture::Deliver(unsigned int type, unsigned int code, int value) {
  if (const std::optional<CapturedKey> key = CapturedKeyOfEvdevEvent(type, code, value, layout_->keys())) {
    onKey_(*key);
  } else if (type == EV_KEY && value != 2 && code < loggedUnrecordable_.size() &&
             !loggedUnrecordable_[code]) {
    loggedUnrecordable_[code] = true;
    LogInfo(LogCategory::Platform,
            "evdev key code " + std::to_string(code) + " has no virtual key and is not recorded");
  }
}

bool EvdevKeyCapture::Drain(Keyboard& keyboard) {
  // Everything the node holds is read before the grab is tried, and passed
  // on after it: once the recording has a key, its keyboard is grabbed if it
  // can be, so nothing typed after it escapes to the desktop.
  drained_.clear();
  bool gone = false;
  unsigned int flags = LIBEVDEV_READ_FLAG_NORMAL;
  for (;;) {
    input_event event{};
    const int rc = libevdev_next_event(keyboard.device, flags, &event);
    if (rc == LIBEVDEV_READ_STATUS_SUCCESS || rc == LIBEVDEV_READ_STATUS_SYNC) {
      // On SYNC the kernel's buffer overflowed: libevdev replays the changes
      // of key state it missed, so every press recorded still gets its
      // release.
      if (rc == LIBEVDEV_READ_STATUS_SYNC) flags = LIBEVDEV_READ_FLAG_SYNC;
      drained_.push_back(event);
    } else if (rc == -EAGAIN) {
      if (flags == LIBEVDEV_READ_FLAG_NORMAL) break;
      flags = LIBEVDEV_READ_FLAG_NORMAL;
    } else {
      // ENODEV: unplugged.
      LogInfo(LogCategory::Platform, "keyboard \"" + keyboard.name + "\" is gone: " + std::strerror(-rc));
      gone = true;
      break;
    }
  }
  if (!gone) GrabWhenNoKeyIsDown(keyboard);
  for (const input_event& event : drained_) Deliver(event.type, event.code, event.value);
  return !gone;
}

void EvdevKeyCapture::Run() {
  std::vector<pollfd> fds;
  while (!stopRequested_) {
    fds.assign(1, pollfd{wakePipe_.fd(), POLLIN, 0});
    for (const Keyboard& keyboard : keyboards_) fds.push_back({keyboard.fd, POLLIN, 0});
    if (poll(fds.data(), fds.size(), -1) < 0) {
      if (errno == EINTR) continue;
      LogWarning(LogCategory::Platform,
                 std::string("the keyboards are no longer read for the recording: ") + std::strerror(errno));
      break;
    }
    if (stopRequested_) break;
    bool anyGone = false;
    for (std::size_t i = 0; i < keyboards_.size(); ++i) {
      if (fds[i + 1].revents == 0 || Drain(keyboards_[i])) continue;
      Close(keyboards_[i]);
      anyGone = true;
    }
    if (anyGone)
      std::erase_if(keyboards_, [](const Keyboard& keyboard) { return keyboard.device == nullptr; });
  }
  // On every way out, an error of poll's included: a keyboard grabbed by a
  // loop that no longer reads it would be dead to the desktop until Stop.
  for (Keyboard& keyboard : keyboards_) Ungrab(keyboard);
}

}  // namespace velmora
