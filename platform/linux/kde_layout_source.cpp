/*
 * Works out which keyboard layout KDE has in use and reports changes of it. Read asks the session
 * bus for the index of the current layout and for the list it points into, and fills gaps from the
 * kxkbrc file, which it parses anew each time. Watch subscribes to the service's signals and
 * starts a thread with its own GLib main loop; each signal leads to a full Read there, and the
 * result goes to the callback. The destructor ends that loop and joins the thread before it
 * releases what the thread uses.
 */
#include "platform/linux/kde_layout_source.h"

#include <gio/gio.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/linux/gio_library.h"
#include "platform/log.h"

namespace velmora {
namespace {

// The service answers at once; a hung desktop must not hold up the driver.
constexpr int kCallTimeoutMs = 2000;

// Empty parts are kept because the position carries meaning: ",azerty" gives "" and "azerty", so
// the variant stays with the second layout. An empty text gives one empty part.
std::vector<std::string> SplitCommas(std::string_view text) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = text.find(',', start);
    parts.emplace_back(
        text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
    if (comma == std::string_view::npos) return parts;
    start = comma + 1;
  }
}

std::string Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
    text.remove_suffix(1);
  return std::string(text);
}

// A method of the service without arguments; nullptr when it does not
// answer as expected.
GVariant* Call(const GioLibrary& gio, GDBusConnection* bus, const char* method, const char* replyType) {
  GError* error = nullptr;
  // The flag keeps the question from starting the service where it is not running. A reply of
  // another type than replyType comes back as an error, so the callers can unpack it without
  // checking. The caller must unref the reply.
  GVariant* reply = gio.dbus_connection_call_sync(
      bus, KdeLayoutSource::kService, KdeLayoutSource::kPath, KdeLayoutSource::kInterface, method, nullptr,
      G_VARIANT_TYPE(replyType), G_DBUS_CALL_FLAGS_NO_AUTO_START, kCallTimeoutMs, nullptr, &error);
  if (reply == nullptr) {
    LogDebug(LogCategory::Platform, std::string("KDE keyboard layouts: ") + method + ": " + error->message);
    g_error_free(error);
  }
  return reply;
}

gboolean Quit(gpointer loop) {
  g_main_loop_quit(static_cast<GMainLoop*>(loop));
  // Removes the source after its one run.
  return G_SOURCE_REMOVE;
}

}  // namespace

std::vector<XkbLayoutName> KxkbrcLayouts(std::string_view text) {
  std::istringstream lines{std::string(text)};
  bool inLayout = false;
  bool use = true;
  std::vector<std::string> layouts;
  std::vector<std::string> variants;
  for (std::string line; std::getline(lines, line);) {
    line = Trimmed(line);
    if (!line.empty() && line.front() == '[') {
      // Any other group header ends the section, so a key of the same name elsewhere in the file
      // is ignored.
      inLayout = line == "[Layout]";
      continue;
    }
    const std::size_t equals = line.find('=');
    if (!inLayout || equals == std::string::npos) continue;
    const std::string key = Trimmed(std::string_view(line).substr(0, equals));
    const std::string value = Trimmed(std::string_view(line).substr(equals + 1));
    // Only the exact text "false" turns the list off; a missing key leaves it on.
    if (key == "Use") use = value != "false";
    if (key == "LayoutList") layouts = SplitCommas(value);
    if (key == "VariantList") variants = SplitCommas(value);
  }
  std::vector<XkbLayoutName> names;
  if (!use) return names;
  for (std::size_t i = 0; i < layouts.size(); ++i) {
    if (Trimmed(layouts[i]).empty()) continue;
    // Pairs by position, and a short variant list leaves the rest without one: "us,fr,de" with
    // ",azerty" gives fr the variant azerty and de an empty one.
    names.push_back({Trimmed(layouts[i]), i < variants.size() ? Trimmed(variants[i]) : ""});
  }
  return names;
}

std::string KdeLayoutSource::DefaultKxkbrc() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  // An empty variable counts as unset; otherwise the path would become "/kxkbrc".
  if (config != nullptr && *config != '\0') return std::string(config) + "/kxkbrc";
  const char* home = std::getenv("HOME");
  return std::string(home != nullptr ? home : "") + "/.config/kxkbrc";
}

std::unique_ptr<KdeLayoutSource> KdeLayoutSource::Open(std::string kxkbrc) {
  const GioLibrary* gio = Gio();
  if (gio == nullptr) return nullptr;
  GDBusConnection* bus = gio->bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (bus == nullptr) return nullptr;
  return std::unique_ptr<KdeLayoutSource>(new KdeLayoutSource(*gio, bus, std::move(kxkbrc)));
}

KdeLayoutSource::KdeLayoutSource(const GioLibrary& gio, GDBusConnection* bus, std::string kxkbrc)
    : gio_(gio), bus_(bus), kxkbrc_(std::move(kxkbrc)) {}

KdeLayoutSource::~KdeLayoutSource() {
  // The thread uses the loop, the context and the bus, so it must have ended before they are
  // released. The object must not be destroyed from within the callback, which runs on that same
  // thread and would have to join itself.
  if (thread_.joinable()) {
    // Queued on the thread's context: a quit before its loop runs is not lost.
    g_main_context_invoke(context_, Quit, loop_);
    thread_.join();
    g_main_loop_unref(loop_);
    g_main_context_unref(context_);
  }
  gio_.object_unref(bus_);
}

std::optional<KeyboardLayout> KdeLayoutSource::Read() {
  std::ifstream file(kxkbrc_);
  std::stringstream text;
  text << file.rdbuf();
  const std::vector<XkbLayoutName> configured = KxkbrcLayouts(text.str());

  // Stays 0 when the service does not answer, which makes the fallback below take the first
  // configured layout.
  guint32 index = 0;
  std::optional<XkbLayoutName> inUse;
  if (GVariant* reply = Call(gio_, bus_, "getLayout", "(u)")) {
    g_variant_get(reply, "(u)", &index);
    g_variant_unref(reply);
    // The service's own list: (short name, label, description).
    if (GVariant* list = Call(gio_, bus_, "getLayoutsList", "(a(sss))")) {
      GVariantIter* iter = nullptr;
      g_variant_get(list, "(a(sss))", &iter);
      const char* shortName = nullptr;
      const char* label = nullptr;
      const char* description = nullptr;
      // The & formats lend pointers into the list instead of copying, so the strings may be used
      // only before the list is unreffed.
      for (guint32 i = 0; g_variant_iter_next(iter, "(&s&s&s)", &shortName, &label, &description); ++i) {
        if (i != index) continue;
        // From the most exact source to the least: the description, then the kxkbrc entry at the
        // same index, then the bare short name, which carries no variant.
        inUse = XkbLayoutOfDescription(description);
        if (!inUse && index < configured.size()) inUse = configured[index];
        if (!inUse) inUse = XkbLayoutName{shortName, ""};
      }
      g_variant_iter_free(iter);
      g_variant_unref(list);
    }
  }
  // Reached without a layout when a call failed or the index lies beyond the list. If getLayout
  // answered 1 but the list did not come, "us,fr" still gives fr.
  if (!inUse && index < configured.size()) inUse = configured[index];
  if (!inUse) return std::nullopt;
  return CompileXkbLayout(*inUse);
}

bool KdeLayoutSource::Watch(Callback onChange) {
  // One watch for each object: a second call would replace the callback and the loop under the
  // running thread.
  if (thread_.joinable()) return false;
  onChange_ = std::move(onChange);
  context_ = g_main_context_new();
  loop_ = g_main_loop_new(context_, FALSE);
  // Subscribed before Watch returns, and on the watching thread's context
  // (the thread's default when subscribing): a switch right after is seen.
  const auto changed = [](GDBusConnection*, const char*, const char*, const char*, const char*, GVariant*,
                          gpointer self) {
    auto* source = static_cast<KdeLayoutSource*>(self);
    // The signal's arguments are not used; everything is read again. When no layout can be told,
    // the callback is not called.
    if (const std::optional<KeyboardLayout> layout = source->Read()) source->onChange_(*layout);
  };
  g_main_context_push_thread_default(context_);
  // layoutChanged(u) on a switch, layoutListChanged() on a new list.
  const guint subscription = gio_.dbus_connection_signal_subscribe(
      bus_, kService, kInterface, nullptr, kPath, nullptr, G_DBUS_SIGNAL_FLAGS_NONE, changed, this, nullptr);
  g_main_context_pop_thread_default(context_);
  // Started last, so the thread finds the callback, context and loop already set. Its first Read
  // may report a layout the caller already knows.
  thread_ = std::thread([this, subscription] {
    g_main_context_push_thread_default(context_);
    // A switch between the caller's Read and the subscription.
    if (const std::optional<KeyboardLayout> layout = Read()) onChange_(*layout);
    g_main_loop_run(loop_);
    // The subscription holds a bare pointer to this object, so it is dropped before the thread
    // ends and the destructor's join returns.
    gio_.dbus_connection_signal_unsubscribe(bus_, subscription);
    g_main_context_pop_thread_default(context_);
  });
  return true;
}

}  // namespace velmora
