// GNOME's input sources through GSettings, on GLib's memory backend (no
// dconf, nothing of the developer's desktop touched), with the schema of
// gsettings-desktop-schemas: the layout in use, and its switch followed.
#include "platform/linux/gsettings_layout_source.h"

#include <gio/gio.h>
#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "platform/linux/active_layout.h"

namespace velmora {
namespace {

using namespace std::chrono_literals;

TEST(GnomeLayoutInUse, TheMostRecentXkbSourceElseTheFirst) {
  const std::vector<GnomeInputSource> sources = {{"xkb", "us"}, {"ibus", "anthy"}, {"xkb", "fr+azerty"}};
  EXPECT_EQ(GnomeLayoutInUse({{"xkb", "fr+azerty"}, {"xkb", "us"}}, sources),
            (XkbLayoutName{"fr", "azerty"}));
  // An input method in use types through the XKB layout used before it.
  EXPECT_EQ(GnomeLayoutInUse({{"ibus", "anthy"}, {"xkb", "de"}}, sources), (XkbLayoutName{"de", ""}));
  EXPECT_EQ(GnomeLayoutInUse({}, sources), (XkbLayoutName{"us", ""}));
  EXPECT_EQ(GnomeLayoutInUse({}, {{"ibus", "anthy"}}), std::nullopt);
}

class GSettingsLayoutSourceTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { setenv("GSETTINGS_BACKEND", "memory", 1); }

  void SetUp() override {
    if (!std::filesystem::exists("/usr/share/X11/xkb/rules/evdev"))
      GTEST_SKIP() << "xkb-data is not installed";
    source_ = GSettingsLayoutSource::Open();
    if (!source_) GTEST_SKIP() << "the schema " << GSettingsLayoutSource::kSchema << " is not installed";
    settings_ = g_settings_new(GSettingsLayoutSource::kSchema);
  }
  void TearDown() override {
    if (settings_ != nullptr) g_object_unref(settings_);
  }

  void Set(const char* key, const char* sources) {
    g_settings_set_value(settings_, key, g_variant_new_parsed(sources));
    g_settings_sync();
  }

  std::unique_ptr<GSettingsLayoutSource> source_;
  GSettings* settings_ = nullptr;
};

TEST_F(GSettingsLayoutSourceTest, ReadsTheSourceInUseAndFollowsASwitch) {
  Set("sources", "[('xkb', 'us'), ('xkb', 'fr'), ('xkb', 'de')]");
  Set("mru-sources", "[('xkb', 'fr'), ('xkb', 'us')]");
  const std::optional<KeyboardLayout> french = source_->Read();
  ASSERT_TRUE(french.has_value());
  EXPECT_EQ(french->name, "fr");

  auto layout = std::make_shared<ActiveLayout>();
  std::vector<std::unique_ptr<LayoutSource>> sources;
  sources.push_back(std::move(source_));
  layout->Follow(std::move(sources));
  EXPECT_EQ(layout->EvdevKey(0x41, false), KEY_Q);
  // GNOME Shell puts the source switched to first.
  Set("mru-sources", "[('xkb', 'de'), ('xkb', 'fr'), ('xkb', 'us')]");
  for (auto deadline = std::chrono::steady_clock::now() + 5s;
       layout->name() != "de" && std::chrono::steady_clock::now() < deadline;) {
    std::this_thread::sleep_for(10ms);
  }
  EXPECT_EQ(layout->name(), "de");
  EXPECT_EQ(layout->EvdevKey(0x41, false), KEY_A);
  EXPECT_EQ(layout->EvdevKey(0x5A, false), KEY_Y);
}

}  // namespace
}  // namespace velmora
