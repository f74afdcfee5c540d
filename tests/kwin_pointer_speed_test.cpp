// KDE Plasma's pointer speed through KWin's input-device interface, against a
// stand-in KWin on a private bus (GTestDBus): three devices, a mouse and a
// touchpad that accelerate, and a keyboard.
#include "platform/linux/kwin_pointer_speed.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace velmora {
namespace {

// The order of the interfaces matters: FakeKWin registers interfaces[0] for the manager and
// interfaces[1] for each device.
constexpr char kIntrospection[] = R"(<node>
  <interface name="org.kde.KWin.InputDeviceManager">
    <property name="devicesSysNames" type="as" access="read"/>
  </interface>
  <interface name="org.kde.KWin.InputDevice">
    <property name="pointer" type="b" access="read"/>
    <property name="supportsPointerAcceleration" type="b" access="read"/>
    <property name="pointerAcceleration" type="d" access="readwrite"/>
  </interface>
</node>)";

struct FakeDevice {
  bool pointer;
  double acceleration;
};

// KWin's objects, served on a thread of their own.
class FakeKWin {
 public:
  // Registers the manager and the devices first and requests the service name last, so a client
  // that sees the name finds the objects in place. Only then does the thread start to serve them.
  explicit FakeKWin(const std::string& address) {
    context_ = g_main_context_new();
    loop_ = g_main_loop_new(context_, FALSE);
    // GDBus dispatches an object's calls in the context that is the thread default when the object
    // is registered. With context_ pushed here, the handlers run on thread_ and not on the test's
    // thread.
    g_main_context_push_thread_default(context_);
    // A connection of its own rather than GLib's shared one, so the fake and the code under test
    // are separate peers on the bus.
    bus_ = g_dbus_connection_new_for_address_sync(
        address.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    node_ = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
    // The method slot is null because the introspected interfaces have properties only.
    static const GDBusInterfaceVTable vtable = {nullptr, &FakeKWin::GetProperty, &FakeKWin::SetProperty, {}};
    g_dbus_connection_register_object(bus_, KWinPointerSpeed::kManagerPath, node_->interfaces[0], &vtable,
                                      this, nullptr, nullptr);
    for (const auto& [name, device] : devices_) {
      const std::string path = std::string(KWinPointerSpeed::kManagerPath) + "/" + name;
      g_dbus_connection_register_object(bus_, path.c_str(), node_->interfaces[1], &vtable, this, nullptr,
                                        nullptr);
    }
    GVariant* reply = g_dbus_connection_call_sync(bus_, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                  "org.freedesktop.DBus", "RequestName",
                                                  g_variant_new("(su)", KWinPointerSpeed::kService, 0u),
                                                  nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
    if (reply != nullptr) g_variant_unref(reply);
    // Popped so that the new thread can take the context over. It also makes g_main_context_invoke
    // in the destructor queue its callback for the loop instead of running it on the calling
    // thread.
    g_main_context_pop_thread_default(context_);
    thread_ = std::thread([this] {
      g_main_context_push_thread_default(context_);
      g_main_loop_run(loop_);
      g_main_context_pop_thread_default(context_);
    });
  }

  ~FakeKWin() {
    // Quit from inside the loop: a quit before the thread has started its
    // loop would be forgotten.
    g_main_context_invoke(
        context_,
        [](gpointer loop) {
          g_main_loop_quit(static_cast<GMainLoop*>(loop));
          return G_SOURCE_REMOVE;
        },
        loop_);
    // Joined before anything is released, as the loop and its handlers use the objects freed
    // below.
    thread_.join();
    g_object_unref(bus_);
    g_dbus_node_info_unref(node_);
    g_main_loop_unref(loop_);
    g_main_context_unref(context_);
  }

  // Called from the test's thread while the handlers run on thread_, hence the lock. An unknown
  // name throws from at().
  double acceleration(const std::string& name) {
    std::lock_guard lock(mutex_);
    return devices_.at(name).acceleration;
  }
  void SetAcceleration(const std::string& name, double value) {
    std::lock_guard lock(mutex_);
    devices_.at(name).acceleration = value;
  }

 private:
  static GVariant* GetProperty(GDBusConnection*, const gchar*, const gchar* path, const gchar*,
                               const gchar* name, GError**, gpointer self) {
    auto* kwin = static_cast<FakeKWin*>(self);
    std::lock_guard lock(kwin->mutex_);
    if (std::string(name) == "devicesSysNames") {
      GVariantBuilder names;
      g_variant_builder_init(&names, G_VARIANT_TYPE_STRING_ARRAY);
      // The map iterates in name order, so event3 comes first in the list. The test's first Read()
      // depends on that.
      for (const auto& [sysName, device] : kwin->devices_)
        g_variant_builder_add(&names, "s", sysName.c_str());
      return g_variant_builder_end(&names);
    }
    // The device's name is what follows the manager's path and a slash: the + 1 skips the slash,
    // leaving for example "event3".
    const FakeDevice& device =
        kwin->devices_.at(std::string(path).substr(std::strlen(KWinPointerSpeed::kManagerPath) + 1));
    if (std::string(name) == "pointerAcceleration") return g_variant_new_double(device.acceleration);
    // Answers both "pointer" and "supportsPointerAcceleration": in this fake, the pointer devices
    // are exactly those that accelerate.
    return g_variant_new_boolean(device.pointer);
  }

  // Reached for pointerAcceleration alone, the one writable property. GDBus checks the value's
  // type against the introspection data first, so it is a double here.
  static gboolean SetProperty(GDBusConnection*, const gchar*, const gchar* path, const gchar*, const gchar*,
                              GVariant* value, GError**, gpointer self) {
    auto* kwin = static_cast<FakeKWin*>(self);
    std::lock_guard lock(kwin->mutex_);
    kwin->devices_.at(std::string(path).substr(std::strlen(KWinPointerSpeed::kManagerPath) + 1))
        .acceleration = g_variant_get_double(value);
    return TRUE;
  }

  std::mutex mutex_;
  // The two pointer devices start with different values, so restoring one device's value to both
  // would show up in the test.
  std::map<std::string, FakeDevice> devices_ = {
      {"event3", {true, 0.2}}, {"event4", {false, 0.0}}, {"event5", {true, -0.5}}};
  GMainContext* context_ = nullptr;
  GMainLoop* loop_ = nullptr;
  GDBusConnection* bus_ = nullptr;
  GDBusNodeInfo* node_ = nullptr;
  std::thread thread_;
};

class KWinPointerSpeedTest : public testing::Test {
 protected:
  // The bus must be up before its address can be read, and FakeKWin needs that address to connect.
  void SetUp() override {
    dbus_ = g_test_dbus_new(G_TEST_DBUS_NONE);
    g_test_dbus_up(dbus_);
    address_ = g_test_dbus_get_bus_address(dbus_);
    kwin_ = std::make_unique<FakeKWin>(address_);
  }
  void TearDown() override {
    // The fake leaves the bus before the daemon is stopped, so its thread has ended by then.
    kwin_.reset();
    g_test_dbus_down(dbus_);
    g_object_unref(dbus_);
  }

  GTestDBus* dbus_ = nullptr;
  std::string address_;
  std::unique_ptr<FakeKWin> kwin_;
};

// The steps build on each other: values are changed at 15 and 1, given back at 10, and left alone
// by a second 10.
TEST_F(KWinPointerSpeedTest, SetsEveryPointerDeviceAndGivesBackTheUsersValues) {
  std::unique_ptr<KWinPointerSpeed> speed = KWinPointerSpeed::Open(address_);
  ASSERT_NE(speed, nullptr);
  EXPECT_EQ(speed->Read(), 12);  // the first pointer device, 0.2
  EXPECT_TRUE(speed->Set(15));
  // 15 lies five steps above 10 and gives 0.5, a tenth per step. This agrees with the 12 read from
  // 0.2 above.
  EXPECT_DOUBLE_EQ(kwin_->acceleration("event3"), 0.5);
  EXPECT_DOUBLE_EQ(kwin_->acceleration("event5"), 0.5);
  EXPECT_DOUBLE_EQ(kwin_->acceleration("event4"), 0.0);  // the keyboard
  EXPECT_EQ(speed->Read(), 15);
  EXPECT_TRUE(speed->Set(1));
  // 0 is outside the accepted range and is refused. The -1.0 checked next is still the value that
  // Set(1) wrote.
  EXPECT_FALSE(speed->Set(0));
  EXPECT_DOUBLE_EQ(kwin_->acceleration("event3"), -1.0);
  // 10 brings back each device's own value from before the first Set, not one common value: 0.2
  // and -0.5.
  EXPECT_TRUE(speed->Set(10));
  EXPECT_DOUBLE_EQ(kwin_->acceleration("event3"), 0.2);
  EXPECT_DOUBLE_EQ(kwin_->acceleration("event5"), -0.5);
  // Not changed since: a further 10 keeps what the user set meanwhile.
  kwin_->SetAcceleration("event3", 0.7);
  EXPECT_TRUE(speed->Set(10));
  EXPECT_DOUBLE_EQ(kwin_->acceleration("event3"), 0.7);
}

TEST_F(KWinPointerSpeedTest, NoKWinOnTheBusNoBinding) {
  // The bus keeps running, only without an owner for KWin's name. TearDown resets the pointer
  // again, which does nothing on an empty one.
  kwin_.reset();
  EXPECT_EQ(KWinPointerSpeed::Open(address_), nullptr);
}

}  // namespace
}  // namespace velmora
