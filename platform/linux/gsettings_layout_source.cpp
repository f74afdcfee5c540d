/*
 * Reads GNOME's two lists of input sources from GSettings, picks the one in use and compiles it
 * into a keyboard layout. A single read does this on the calling thread. Watching adds a thread
 * with its own main context, which reports the layout once at its start and again on change
 * signals. The settings object is made by the caller but released by that thread, and the
 * destructor ends the loop and joins before it frees what the thread uses.
 */
#include "platform/linux/gsettings_layout_source.h"

#include <gio/gio.h>

#include "platform/linux/gio_library.h"

namespace velmora {
namespace {

constexpr char kXkbSource[] = "xkb";
constexpr char kSourcesKey[] = "sources";
constexpr char kMruSourcesKey[] = "mru-sources";

// Gives an empty list for a value of any type but an array of string pairs; the format used for
// iterating fits no other type.
std::vector<GnomeInputSource> SourcesOf(const GioLibrary& gio, GSettings* settings, const char* key) {
  std::vector<GnomeInputSource> sources;
  GVariant* value = gio.settings_get_value(settings, key);
  if (value == nullptr) return sources;
  if (g_variant_is_of_type(value, G_VARIANT_TYPE("a(ss)"))) {
    GVariantIter iter;
    g_variant_iter_init(&iter, value);
    // The & in the format lends out strings owned by value, which are valid only until the unref
    // below.
    const char* type = nullptr;
    const char* id = nullptr;
    while (g_variant_iter_next(&iter, "(&s&s)", &type, &id)) sources.emplace_back(type, id);
  }
  g_variant_unref(value);
  return sources;
}

// Empty when the chosen layout does not compile; an absent source is not such a failure, as "us"
// replaces it.
std::optional<KeyboardLayout> LayoutOf(const GioLibrary& gio, GSettings* settings) {
  const std::optional<XkbLayoutName> name =
      GnomeLayoutInUse(SourcesOf(gio, settings, kMruSourcesKey), SourcesOf(gio, settings, kSourcesKey));
  // No source at all: GNOME types with its default, the US layout.
  return CompileXkbLayout(name.value_or(XkbLayoutName{"us", ""}));
}

gboolean Quit(gpointer loop) {
  g_main_loop_quit(static_cast<GMainLoop*>(loop));
  // Makes the queued call run once.
  return G_SOURCE_REMOVE;
}

}  // namespace

// What the static signal handler needs, passed as one pointer. It must keep its address until the
// thread has ended, which the join in the destructor ensures.
struct GSettingsLayoutSource::Watcher {
  const GioLibrary* gio;
  LayoutSource::Callback onChange;
};

// Runs on the watching thread for a change of any key in the schema and reads both lists afresh.
// If the layout does not compile, the callback is not called and the receiver keeps the layout it
// had.
void GSettingsLayoutSource::Changed(GSettings* settings, const char* /*key*/, void* data) {
  const auto* watcher = static_cast<const Watcher*>(data);
  if (const std::optional<KeyboardLayout> layout = LayoutOf(*watcher->gio, settings))
    watcher->onChange(*layout);
}

std::optional<XkbLayoutName> GnomeLayoutInUse(const std::vector<GnomeInputSource>& mruSources,
                                              const std::vector<GnomeInputSource>& sources) {
  // Recently used sources win: with mru-sources ibus "x", xkb "de" and sources xkb "us", the ibus
  // entry is skipped and "de" is taken. The second list counts only when the first has no usable
  // xkb entry.
  for (const auto* list : {&mruSources, &sources}) {
    for (const auto& [type, id] : *list) {
      if (type == kXkbSource && !id.empty()) return ParseXkbLayoutName(id);
    }
  }
  return std::nullopt;
}

std::unique_ptr<GSettingsLayoutSource> GSettingsLayoutSource::Open() {
  const GioLibrary* gio = Gio();
  if (gio == nullptr) return nullptr;
  if (!SettingsSchemaHasKeys(*gio, kSchema, {kSourcesKey, kMruSourcesKey})) return nullptr;
  return std::unique_ptr<GSettingsLayoutSource>(new GSettingsLayoutSource(*gio));
}

GSettingsLayoutSource::GSettingsLayoutSource(const GioLibrary& gio) : gio_(gio) {}

GSettingsLayoutSource::~GSettingsLayoutSource() {
  // Without a Watch there is no context or loop to release.
  if (!thread_.joinable()) return;
  // Queued on the thread's context: a quit before its loop runs is not lost.
  g_main_context_invoke(context_, Quit, loop_);
  // Must come before the unrefs, since the thread uses loop and context until it returns.
  thread_.join();
  g_main_loop_unref(loop_);
  g_main_context_unref(context_);
}

std::optional<KeyboardLayout> GSettingsLayoutSource::Read() {
  GSettings* settings = gio_.settings_new(kSchema);
  std::optional<KeyboardLayout> layout = LayoutOf(gio_, settings);
  gio_.object_unref(settings);
  return layout;
}

bool GSettingsLayoutSource::Watch(Callback onChange) {
  if (thread_.joinable()) return false;
  context_ = g_main_context_new();
  loop_ = g_main_loop_new(context_, FALSE);
  watcher_ = std::make_unique<Watcher>(Watcher{&gio_, std::move(onChange)});
  // GSettings signals its changes on the context that was the thread's
  // default when it was made: the watching thread's, made before Watch
  // returns so that a switch right after is seen.
  g_main_context_push_thread_default(context_);
  GSettings* settings = gio_.settings_new(kSchema);
  gio_.signal_connect_data(settings, "changed", G_CALLBACK(Changed), watcher_.get(), nullptr,
                           GConnectFlags{});
  // Restores the caller's own default context, so that objects it makes later do not signal on the
  // watching thread.
  g_main_context_pop_thread_default(context_);
  thread_ = std::thread([this, settings] {
    g_main_context_push_thread_default(context_);
    // A switch between the caller's Read and the connection.
    if (const std::optional<KeyboardLayout> layout = LayoutOf(gio_, settings)) watcher_->onChange(*layout);
    g_main_loop_run(loop_);
    // Released after the loop has ended, when no change handler can still be running on it.
    gio_.object_unref(settings);
    g_main_context_pop_thread_default(context_);
  });
  return true;
}

}  // namespace velmora
