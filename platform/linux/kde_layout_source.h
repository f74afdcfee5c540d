// KDE Plasma's keyboard layout: the layout in use from the keyboard layout
// service on the session bus (org.kde.keyboard, /Layouts: KWin's on Wayland,
// kded's on X11), its index into the list of layouts, and their changes
// from its signals; where the service does not answer, the first layout of
// the user's kxkbrc.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/keyboard_layout.h"
#include "platform/linux/xkb_layout_letters.h"

typedef struct _GDBusConnection GDBusConnection;
typedef struct _GMainContext GMainContext;
typedef struct _GMainLoop GMainLoop;

namespace velmora {

struct GioLibrary;

// Pure: the layouts of a kxkbrc file ([Layout] LayoutList=us,fr and
// VariantList=,azerty), in order; empty when it names none or says
// Use=false (the desktop then leaves the layout to the system).
std::vector<XkbLayoutName> KxkbrcLayouts(std::string_view text);

class KdeLayoutSource final : public LayoutSource {
 public:
  static constexpr char kService[] = "org.kde.keyboard";
  static constexpr char kPath[] = "/Layouts";
  static constexpr char kInterface[] = "org.kde.KeyboardLayouts";

  // nullptr when gio cannot be loaded or there is no session bus.
  // `kxkbrc`: the file read where the service does not answer.
  static std::unique_ptr<KdeLayoutSource> Open(std::string kxkbrc);
  // $XDG_CONFIG_HOME/kxkbrc, else ~/.config/kxkbrc.
  static std::string DefaultKxkbrc();
  // Stops the watching thread.
  ~KdeLayoutSource() override;
  KdeLayoutSource(const KdeLayoutSource&) = delete;
  KdeLayoutSource& operator=(const KdeLayoutSource&) = delete;

  std::string mechanism() const override {
    return std::string("KDE's keyboard layout service (") + kService + ") and " + kxkbrc_;
  }
  std::optional<KeyboardLayout> Read() override;
  bool Watch(Callback onChange) override;

 private:
  KdeLayoutSource(const GioLibrary& gio, GDBusConnection* bus, std::string kxkbrc);

  const GioLibrary& gio_;
  GDBusConnection* const bus_;
  const std::string kxkbrc_;
  Callback onChange_;  // the watching thread's once it runs
  GMainContext* context_ = nullptr;
  GMainLoop* loop_ = nullptr;
  std::thread thread_;
};

}  // namespace velmora
