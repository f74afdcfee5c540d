/*
 * Follows the activated window of a wlroots compositor and reports its app id and title when they
 * change. Watch connects, binds the manager and collects the current windows on the caller's
 * thread, then starts Run, which from there on is the one to dispatch events. The listeners store
 * what arrives in each window's pending values, OnDone makes those current, and ReportFocus
 * compares the result with the last report. The destructor wakes and joins the thread before the
 * connection is freed.
 */
#include "platform/linux/wlr_foreign_toplevel_source.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <list>

#include "platform/log.h"
#include "wlr-foreign-toplevel-management-unstable-v1-client-protocol.h"

namespace velmora {

namespace {

// The version this client was written against; a compositor offering less
// is used at its own version (the events this source needs are all in 1).
constexpr uint32_t kManagerVersion = 3;

// One window of the compositor's list: OnToplevel adds the entry, and OnClosed or the end of the
// connection removes it.
struct Toplevel {
  zwlr_foreign_toplevel_handle_v1* handle = nullptr;
  WlrForeignToplevelSource::Connection* connection = nullptr;
  // The protocol applies title, app_id and state together at "done": the
  // pending values wait for it.
  std::string appId, title, pendingAppId, pendingTitle;
  bool activated = false, pendingActivated = false;
};

}  // namespace

// Owns all the objects of one Wayland connection. Watch may drop it half built, so the destructor
// tests the pointers that can still be null, and it destroys the proxies before disconnecting the
// display they belong to.
struct WlrForeignToplevelSource::Connection {
  wl_display* display = nullptr;
  wl_registry* registry = nullptr;
  zwlr_foreign_toplevel_manager_v1* manager = nullptr;
  // Stable addresses: each handle's listener data points at its entry.
  std::list<Toplevel> toplevels;
  Callback onChange;
  FocusedApplication reported;
  // Lets the first report through even when no window is activated; an empty `now` would otherwise
  // equal the empty `reported` and be dropped.
  bool reportedOnce = false;

  ~Connection() {
    for (Toplevel& toplevel : toplevels) zwlr_foreign_toplevel_handle_v1_destroy(toplevel.handle);
    if (manager != nullptr) zwlr_foreign_toplevel_manager_v1_destroy(manager);
    if (registry != nullptr) wl_registry_destroy(registry);
    if (display != nullptr) wl_display_disconnect(display);
  }

  // Called after each batch of events, so that a focus move (one toplevel
  // deactivated, another activated) gives one report.
  void ReportFocus() {
    FocusedApplication now;
    // The first activated entry in list order wins; with none, `now` stays empty, which tells the
    // callback that nothing is in front.
    auto active = std::find_if(toplevels.begin(), toplevels.end(),
                               [](const Toplevel& toplevel) { return toplevel.activated; });
    if (active != toplevels.end()) {
      now.appId = active->appId;
      now.title = active->title;
    }
    if (reportedOnce && now == reported) return;
    reported = now;
    reportedOnce = true;
    onChange(now);
  }
};

namespace {

using Connection = WlrForeignToplevelSource::Connection;

void OnTitle(void* data, zwlr_foreign_toplevel_handle_v1*, const char* title) {
  static_cast<Toplevel*>(data)->pendingTitle = title != nullptr ? title : "";
}
void OnAppId(void* data, zwlr_foreign_toplevel_handle_v1*, const char* appId) {
  static_cast<Toplevel*>(data)->pendingAppId = appId != nullptr ? appId : "";
}
// Events of no interest still need a handler: libwayland aborts when an event arrives whose
// listener entry is null.
void OnOutputEnter(void*, zwlr_foreign_toplevel_handle_v1*, wl_output*) {}
void OnOutputLeave(void*, zwlr_foreign_toplevel_handle_v1*, wl_output*) {}
void OnState(void* data, zwlr_foreign_toplevel_handle_v1*, wl_array* states) {
  auto* toplevel = static_cast<Toplevel*>(data);
  // Each state event carries the complete set, so a state missing from the array is off.
  toplevel->pendingActivated = false;
  // The array holds uint32_t states; its size is the compositor's word, so
  // read only whole entries.
  const size_t count = states->size / sizeof(uint32_t);
  const auto* entries = static_cast<const uint32_t*>(states->data);
  for (size_t i = 0; i < count; ++i) {
    if (entries[i] == ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_ACTIVATED) toplevel->pendingActivated = true;
  }
}
// The pending values are copied, not moved out, so a "done" that follows a title change alone
// applies the earlier app id and state again.
void OnDone(void* data, zwlr_foreign_toplevel_handle_v1*) {
  auto* toplevel = static_cast<Toplevel*>(data);
  toplevel->appId = toplevel->pendingAppId;
  toplevel->title = toplevel->pendingTitle;
  toplevel->activated = toplevel->pendingActivated;
}
void OnClosed(void* data, zwlr_foreign_toplevel_handle_v1* handle);
void OnParent(void*, zwlr_foreign_toplevel_handle_v1*, zwlr_foreign_toplevel_handle_v1*) {}

constexpr zwlr_foreign_toplevel_handle_v1_listener kToplevelListener = {
    .title = OnTitle,
    .app_id = OnAppId,
    .output_enter = OnOutputEnter,
    .output_leave = OnOutputLeave,
    .state = OnState,
    .done = OnDone,
    .closed = OnClosed,
    .parent = OnParent,
};

void OnClosed(void* data, zwlr_foreign_toplevel_handle_v1* handle) {
  auto* toplevel = static_cast<Toplevel*>(data);
  // Read before the entry is removed, because `toplevel` dangles once remove_if has run. Entries
  // are matched by address, so two windows with equal titles are not confused.
  Connection* connection = toplevel->connection;
  zwlr_foreign_toplevel_handle_v1_destroy(handle);
  connection->toplevels.remove_if([toplevel](const Toplevel& entry) { return &entry == toplevel; });
}

void OnToplevel(void* data, zwlr_foreign_toplevel_manager_v1*, zwlr_foreign_toplevel_handle_v1* handle) {
  auto* connection = static_cast<Connection*>(data);
  // The entry goes into the list before the listener is added, since its address there is the
  // listener's data.
  Toplevel& toplevel = connection->toplevels.emplace_back();
  toplevel.handle = handle;
  toplevel.connection = connection;
  zwlr_foreign_toplevel_handle_v1_add_listener(handle, &kToplevelListener, &toplevel);
}
void OnFinished(void* data, zwlr_foreign_toplevel_manager_v1* manager) {
  auto* connection = static_cast<Connection*>(data);
  zwlr_foreign_toplevel_manager_v1_destroy(manager);
  // Null keeps ~Connection from destroying the manager a second time, and lets OnGlobal bind one
  // announced later. The window entries are left in the list.
  connection->manager = nullptr;
  LogWarning(LogCategory::Platform, "the compositor stopped its foreign-toplevel list");
}

constexpr zwlr_foreign_toplevel_manager_v1_listener kManagerListener = {
    .toplevel = OnToplevel,
    .finished = OnFinished,
};

void OnGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
  auto* connection = static_cast<Connection*>(data);
  // Called for each global the compositor announces; the first matching manager is kept and later
  // ones are passed over.
  if (connection->manager != nullptr ||
      std::strcmp(interface, zwlr_foreign_toplevel_manager_v1_interface.name) != 0)
    return;
  // Binding above the announced version is a protocol error, so the lower one is used: an offer of
  // 1 binds 1, an offer of 5 binds 3.
  connection->manager = static_cast<zwlr_foreign_toplevel_manager_v1*>(wl_registry_bind(
      registry, name, &zwlr_foreign_toplevel_manager_v1_interface, std::min(version, kManagerVersion)));
  zwlr_foreign_toplevel_manager_v1_add_listener(connection->manager, &kManagerListener, connection);
}
void OnGlobalRemove(void*, wl_registry*, uint32_t) {}

constexpr wl_registry_listener kRegistryListener = {.global = OnGlobal, .global_remove = OnGlobalRemove};

}  // namespace

WlrForeignToplevelSource::WlrForeignToplevelSource() = default;

WlrForeignToplevelSource::~WlrForeignToplevelSource() {
  if (thread_.joinable()) {
    // Run waits in poll without a timeout, so the join would hang without this wake.
    wakePipe_.Wake();
    thread_.join();
  }
}

bool WlrForeignToplevelSource::Watch(Callback onChange) {
  // Set only once a Watch has succeeded, and kept after Run ends: a failed Watch may be tried
  // again, a successful one may not.
  if (connection_ != nullptr) return false;
  // On the heap because the listeners keep its address; moving the unique_ptr into connection_
  // later leaves the object where it is.
  auto connection = std::make_unique<Connection>();
  connection->display = wl_display_connect(nullptr);
  if (connection->display == nullptr) return false;
  connection->registry = wl_display_get_registry(connection->display);
  wl_registry_add_listener(connection->registry, &kRegistryListener, connection.get());
  // The first round trip lists the globals (and binds the manager); the
  // second brings the toplevels the compositor has now, with their states.
  if (wl_display_roundtrip(connection->display) < 0 || connection->manager == nullptr) {
    LogDebug(LogCategory::Platform, "the Wayland compositor offers no wlroots foreign-toplevel list");
    return false;
  }
  if (wl_display_roundtrip(connection->display) < 0) {
    LogWarning(LogCategory::Platform, "the Wayland compositor closed the connection");
    return false;
  }
  if (!wakePipe_.Open()) {
    LogWarning(LogCategory::Platform, std::string("no pipe for the focus watcher: ") + std::strerror(errno));
    return false;
  }
  // The callback and connection_ must be in place before the thread starts, since Run uses both at
  // once.
  connection->onChange = std::move(onChange);
  connection_ = std::move(connection);
  thread_ = std::thread([this] { Run(); });
  return true;
}

void WlrForeignToplevelSource::Run() {
  Connection& connection = *connection_;
  wl_display* display = connection.display;
  const auto ended = [&](const std::string& why) {
    LogWarning(LogCategory::Platform, "the focus source lost the Wayland compositor: " + why);
    // Nothing is known in front any more: the switcher returns to the base.
    for (Toplevel& toplevel : connection.toplevels) zwlr_foreign_toplevel_handle_v1_destroy(toplevel.handle);
    // With the list empty, ReportFocus finds no active window and sends an empty application,
    // unless the last report was empty already.
    connection.toplevels.clear();
    connection.ReportFocus();
  };
  // Reports the state Watch's second round trip gathered, without waiting for a further event.
  connection.ReportFocus();
  for (;;) {
    bool prepared = true;
    // Preparing a read fails while events are still queued, so they are dispatched until the queue
    // is empty. Otherwise poll could sleep on the socket while events wait in memory.
    while (wl_display_prepare_read(display) != 0) {
      if (wl_display_dispatch_pending(display) < 0) {
        prepared = false;
        break;
      }
    }
    if (!prepared) return ended(std::strerror(wl_display_get_error(display)));
    // Only the few requests of closed handles wait here; a full socket
    // sends them with the next round.
    wl_display_flush(display);
    pollfd fds[2] = {{wl_display_get_fd(display), POLLIN, 0}, {wakePipe_.fd(), POLLIN, 0}};
    const int ready = poll(fds, 2, -1);
    // A prepared read must end in either a read or a cancel. This branch cancels: poll failed, the
    // wake pipe fired, or the display has nothing to read.
    if (ready < 0 || (fds[1].revents & POLLIN) != 0 || (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) == 0) {
      // Saved first, because cancelling the read may change errno.
      const int pollError = errno;
      wl_display_cancel_read(display);
      if (ready < 0 && pollError != EINTR) return ended(std::string("poll: ") + std::strerror(pollError));
      // A wake ends the thread without a last report, even when display events are ready too. An
      // interrupted poll (EINTR) goes round again instead.
      if (ready > 0 && (fds[1].revents & POLLIN) != 0) return;
      continue;
    }
    // A hang-up or socket error comes here as well, so that the failing read ends the loop with
    // the display's own error.
    if (wl_display_read_events(display) < 0 || wl_display_dispatch_pending(display) < 0)
      return ended(std::strerror(wl_display_get_error(display)));
    connection.ReportFocus();
  }
}

}  // namespace velmora
