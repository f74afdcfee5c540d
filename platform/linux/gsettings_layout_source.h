// GNOME's keyboard layout: its input sources in GSettings
// (org.gnome.desktop.input-sources), the one in use first in `mru-sources`
// (GNOME Shell moves the source switched to there), else the first of
// `sources`; their changes from GSettings' change signal. Sources that are
// not XKB layouts (an input method) are passed over: the keys typed through
// them come from the XKB layout beneath.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/keyboard_layout.h"
#include "platform/linux/xkb_layout_letters.h"

typedef struct _GMainContext GMainContext;
typedef struct _GMainLoop GMainLoop;
typedef struct _GSettings GSettings;

namespace velmora {

struct GioLibrary;

// An input source as GNOME stores it: ("xkb", "fr+azerty"), ("ibus", ...).
using GnomeInputSource = std::pair<std::string, std::string>;

// Pure: the XKB layout in use from the two lists; nullopt when neither
// holds one.
std::optional<XkbLayoutName> GnomeLayoutInUse(const std::vector<GnomeInputSource>& mruSources,
                                              const std::vector<GnomeInputSource>& sources);

class GSettingsLayoutSource final : public LayoutSource {
 public:
  static constexpr char kSchema[] = "org.gnome.desktop.input-sources";

  // nullptr when gio cannot be loaded or the schema (gsettings-desktop-
  // schemas) is not installed.
  static std::unique_ptr<GSettingsLayoutSource> Open();
  // Stops the watching thread.
  ~GSettingsLayoutSource() override;
  GSettingsLayoutSource(const GSettingsLayoutSource&) = delete;
  GSettingsLayoutSource& operator=(const GSettingsLayoutSource&) = delete;

  std::string mechanism() const override { return std::string("GNOME's input sources (") + kSchema + ")"; }
  std::optional<KeyboardLayout> Read() override;
  bool Watch(Callback onChange) override;

 private:
  explicit GSettingsLayoutSource(const GioLibrary& gio);

  struct Watcher;
  static void Changed(GSettings* settings, const char* key, void* watcher);

  const GioLibrary& gio_;
  GMainContext* context_ = nullptr;  // the watching thread's
  GMainLoop* loop_ = nullptr;
  std::unique_ptr<Watcher> watcher_;  // the watching thread's once it runs
  std::thread thread_;
};

}  // namespace velmora
