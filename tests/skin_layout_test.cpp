// Loading a SkinLayout from a skins folder in start-up order.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "skin/skin_layout.h"
#include "tests/test_support.h"

namespace velmora::skin {
namespace {

using testing::TempDir;
using testing::WriteFile;

class SkinLayoutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFile(dir_ / "skin_main.ini",
              "[BUTTONPOS]\r\n0=Save,10,500,80,30,保存,\r\n79=Last,1,2,3,4,末,\r\n"
              "[FUN_STRING]\r\n1=左键\r\n6=DPI循环,with a comment\r\n54=最后\r\n");
    WriteFile(dir_ / "skin_color.ini", "[BUTTONPOS]\r\n9=Dpi,300,200,80,24,,\r\n");
    WriteFile(dir_ / "skin_advance.ini",
              "[BUTTONPOS]\r\n4=Rec,600,100,90,30,录制,\r\n"
              "[EDIT]\r\n3=Count,100,50,180,70,\r\n4=Name,10,20,30,40,\r\n"
              "[MACRODISPLAY]\r\n1=List,200,100,380,440,\r\n2=Events,400,100,620,440,\r\n");
    WriteFile(dir_ / "LBWarning.ini",
              "[BUTTONPOS]\r\n0=Go,20,100,80,28,继续,\r\n1=Cancel,200,100,80,28,取消,\r\n");
  }

  std::vector<std::string> messages_;
  MessageSink sink_ = [this](std::string_view text) { messages_.emplace_back(text); };
  TempDir dir_;
};

TEST_F(SkinLayoutTest, FillsEveryTableFromItsFile) {
  SkinLayout layout;
  ASSERT_TRUE(LoadPageLayout(dir_.path(), layout, sink_));
  ASSERT_TRUE(LoadWarningLayout(layout, sink_));
  EXPECT_TRUE(messages_.empty());
  EXPECT_EQ(layout.skinsFolder, dir_.path());
  EXPECT_EQ(layout.mainButtons[0], (SkinButton{10, 500, 80, 30, "保存"}));
  EXPECT_EQ(layout.mainButtons[79], (SkinButton{1, 2, 3, 4, "末"}));
  EXPECT_EQ(layout.mainButtons[40], SkinButton{});
  EXPECT_EQ(layout.functionNames[0], "");
  EXPECT_EQ(layout.functionNames[1], "左键");
  EXPECT_EQ(layout.functionNames[6], "DPI循环");  // field 0 of the list
  EXPECT_EQ(layout.functionNames[54], "最后");
  EXPECT_EQ(layout.functionNames[2], "");
  EXPECT_EQ(layout.colorButtons[9], (SkinButton{300, 200, 80, 24, ""}));
  EXPECT_EQ(layout.advancedButtons[4].text, "录制");
  EXPECT_EQ(layout.repeatCountRect, (CornerRect{100, 50, 180, 70}));
  EXPECT_EQ(layout.macroNameRect, (CornerRect{10, 20, 30, 40}));
  EXPECT_EQ(layout.macroListRect, (CornerRect{200, 100, 380, 440}));
  EXPECT_EQ(layout.eventListRect, (CornerRect{400, 100, 620, 440}));
  EXPECT_EQ(layout.warningButtons[1], (SkinButton{200, 100, 80, 28, "取消"}));
  EXPECT_EQ(layout.warningButtons[2], SkinButton{});
  // A skin of old has no captions, and loads without a word about them.
  for (const CaptionTable* table :
       {&layout.mainCaptions, &layout.colorCaptions, &layout.advancedCaptions, &layout.warningCaptions}) {
    for (const SkinCaption& caption : *table) EXPECT_EQ(caption, SkinCaption{});
  }
}

SkinCaption Caption(int x, int y, int width, int height, uint32_t rgb, std::string text) {
  SkinCaption caption;
  caption.x = x;
  caption.y = y;
  caption.width = width;
  caption.height = height;
  caption.rgb = rgb;
  caption.text = std::move(text);
  return caption;
}

TEST(CaptionFromValue, ReadsItsFieldsStyleWordsAndATextWithCommas) {
  SkinCaption styled = Caption(30, 219, 84, 15, 0x465260, "RECORD, THEN ASSIGN, AT WILL");
  styled.align = CaptionAlign::kRight;
  styled.wrap = true;
  styled.bold = true;
  styled.frame = true;
  styled.letterSpacing = 3;
  SkinCaption centred = Caption(1, 2, 3, 4, 0xA0B0C0, "中");
  centred.align = CaptionAlign::kCentre;
  SkinCaption sized = Caption(5, 6, 7, 8, 0xFFFFFF, "字");
  sized.pixelSize = 14;
  SkinCaption giant = Caption(5, 6, 7, 8, 0xFFFFFF, "字");
  giant.pixelSize = 256;
  giant.letterSpacing = -256;
  const struct {
    const char* value;
    SkinCaption expected;
  } cases[] = {
      {"Note,30,219,84,15,465260,right wrap bold frame spacing=3,RECORD, THEN ASSIGN, AT WILL", styled},
      // Words in any case and order, with runs of spaces; a '#' before the
      // colour; "center" as well as "centre".
      {"x,1,2,3,4,#a0b0c0,  CENTER ,中", centred},
      {"x,1,2,3,4,a0b0c0,right centre,中", centred},
      // A colour it cannot read and an unknown word leave their defaults.
      {"x,5,6,7,8,red,shiny,字", Caption(5, 6, 7, 8, 0xFFFFFF, "字")},
      {"x,5,6,7,8,12345,,字", Caption(5, 6, 7, 8, 0xFFFFFF, "字")},
      // A size of its own; one that is no size leaves the window's.
      {"x,5,6,7,8,,size=14,字", sized},
      {"x,5,6,7,8,,size=-3,字", Caption(5, 6, 7, 8, 0xFFFFFF, "字")},
      // Giant sizes and spacings are bounded.
      {"x,5,6,7,8,,size=99999999 spacing=-99999999,字", giant},
      // Missing fields read as empty: no text, so nothing is drawn.
      {"x,5,6,7,8", Caption(5, 6, 7, 8, 0xFFFFFF, "")},
      {"x,5,6,7,8,,,", Caption(5, 6, 7, 8, 0xFFFFFF, "")},
      {"", Caption(0, 0, 0, 0, 0xFFFFFF, "")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(CaptionFromValue(c.value), c.expected);
  }
  EXPECT_TRUE(CaptionFromValue("x,5,6,7,8,,,").IsEmpty());
  EXPECT_TRUE(CaptionFromValue("x,5,6,0,8,,,字").IsEmpty());
  EXPECT_FALSE(CaptionFromValue("x,5,6,7,8,,,字").IsEmpty());
}

TEST_F(SkinLayoutTest, CaptionsComeFromEachPagesFileAndATextSetGivesTheirOtherLanguage) {
  WriteFile(dir_ / "skin_main.ini",
            "[BUTTONPOS]\r\n0=Save,10,500,80,30,保存,\r\n"
            "[CAPTION]\r\n0=Profiles,30,219,84,15,465260,frame bold,配置文件\r\n"
            "15=Last,1,1,9,9,,,末\r\n16=Beyond,1,1,9,9,,,外\r\n");
  WriteFile(dir_ / "skin_color.ini",
            "[BUTTONPOS]\r\n9=Dpi,300,200,80,24,,\r\n[CAPTION]\r\n3=Levels,234,389,200,15,,,档位颜色\r\n");
  WriteFile(dir_ / "skin_advance.ini",
            "[BUTTONPOS]\r\n4=Rec,600,100,90,30,录制,\r\n"
            "[CAPTION]\r\n0=Low,648,336,110,16,,,指针 7\r\n1=High,758,336,58,16,,right,10\r\n");
  WriteFile(
      dir_ / "LBWarning.ini",
      "[BUTTONPOS]\r\n0=Go,20,100,80,28,继续,\r\n[CAPTION]\r\n0=Title,54,12,100,18,,frame size=12,警告\r\n");
  SkinLayout layout;
  ASSERT_TRUE(LoadPageLayout(dir_.path(), layout, sink_));
  ASSERT_TRUE(LoadWarningLayout(layout, sink_));
  EXPECT_TRUE(messages_.empty());
  SkinCaption profiles = Caption(30, 219, 84, 15, 0x465260, "配置文件");
  profiles.frame = true;
  profiles.bold = true;
  EXPECT_EQ(layout.mainCaptions[0], profiles);
  EXPECT_EQ(layout.mainCaptions[15].text, "末");
  EXPECT_EQ(layout.colorCaptions[3], Caption(234, 389, 200, 15, 0xFFFFFF, "档位颜色"));
  EXPECT_EQ(layout.advancedCaptions[0].text, "指针 7");
  EXPECT_EQ(layout.advancedCaptions[1].align, CaptionAlign::kRight);
  EXPECT_TRUE(layout.colorCaptions[0].IsEmpty());
  EXPECT_EQ(layout.warningCaptions[0].text, "警告");
  EXPECT_EQ(layout.warningCaptions[0].pixelSize, 12);

  // The set gives some captions; one it leaves out, and one it leaves
  // empty, keep the skin's own text; a caption the skin does not have
  // stays without one.
  WriteFile(TextSetFile(dir_.path(), "en"),
            "[MAIN_CAPTION]\r\n0=PROFILES\r\n[COLOR_CAPTION]\r\n3=LEVEL COLOURS\r\n4=NOWHERE\r\n"
            "[ADVANCE_CAPTION]\r\n1=\r\n[WARNING_CAPTION]\r\n0=WARNING\r\n");
  SkinLayout english = layout;
  ASSERT_TRUE(ApplyTextSet(english, "en"));
  EXPECT_EQ(english.mainCaptions[0].text, "PROFILES");
  EXPECT_EQ(english.mainCaptions[0].x, 30);
  EXPECT_TRUE(english.mainCaptions[0].frame);
  EXPECT_EQ(english.colorCaptions[3].text, "LEVEL COLOURS");
  EXPECT_TRUE(english.colorCaptions[4].IsEmpty());
  EXPECT_EQ(english.advancedCaptions[0].text, "指针 7");
  EXPECT_EQ(english.advancedCaptions[1].text, "10");
  EXPECT_EQ(english.mainCaptions[15].text, "末");
  EXPECT_EQ(english.warningCaptions[0].text, "WARNING");
}

TEST_F(SkinLayoutTest, OnlyTheFirstMissingFileIsReported) {
  std::filesystem::remove(dir_ / "skin_color.ini");
  std::filesystem::remove(dir_ / "skin_advance.ini");
  SkinLayout layout;
  EXPECT_FALSE(LoadPageLayout(dir_.path(), layout, sink_));
  EXPECT_EQ(messages_, std::vector<std::string>{std::string(kMessageNoConfigFile) + "\nskin_color.ini\n" +
                                                dir_.path().string()});
  // What came before the missing file is loaded; nothing after it is.
  EXPECT_EQ(layout.functionNames[54], "最后");
  EXPECT_EQ(layout.repeatCountRect, CornerRect{});
}

TEST_F(SkinLayoutTest, MissingWarningFileIsReported) {
  std::filesystem::remove(dir_ / "LBWarning.ini");
  SkinLayout layout;
  ASSERT_TRUE(LoadPageLayout(dir_.path(), layout, sink_));
  EXPECT_FALSE(LoadWarningLayout(layout, sink_));
  EXPECT_EQ(messages_.size(), 1u);
}

// Malformed values are reported together, in one message that says where
// they are, however many there are; a skin with every value malformed does
// not open a message per key.
TEST_F(SkinLayoutTest, AllValuesWithTooManyCommasAreReportedInOneMessage) {
  WriteFile(dir_ / "skin_color.ini", "[BUTTONPOS]\r\n2=a,1,2,3,4,t,u,v\r\n5=b,1,2,3,4,t,,,\r\n");
  SkinLayout layout;
  ASSERT_TRUE(LoadPageLayout(dir_.path(), layout, sink_));
  EXPECT_EQ(messages_,
            std::vector<std::string>{std::string(kMessageBadIniValue) +
                                     "\nskin_color.ini [BUTTONPOS] 2\nskin_color.ini [BUTTONPOS] 5"});
  EXPECT_EQ(layout.colorButtons[2], (SkinButton{1, 2, 3, 4, "t"}));

  std::string everyKey = "[BUTTONPOS]\r\n";
  for (int i = 0; i < kMainButtonCount; ++i) everyKey += std::to_string(i) + "=,,,,,,,,\r\n";
  WriteFile(dir_ / "skin_main.ini", everyKey);
  messages_.clear();
  ASSERT_TRUE(LoadPageLayout(dir_.path(), layout, sink_));
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_TRUE(messages_[0].ends_with("\n… (82)")) << messages_[0];
}

// Malformed values before a missing file are reported first, then the
// missing file; nothing after it.
TEST_F(SkinLayoutTest, MalformedValuesAreReportedBeforeAMissingFile) {
  WriteFile(dir_ / "skin_main.ini", "[BUTTONPOS]\r\n0=a,1,2,3,4,t,u,v\r\n");
  std::filesystem::remove(dir_ / "skin_color.ini");
  SkinLayout layout;
  EXPECT_FALSE(LoadPageLayout(dir_.path(), layout, sink_));
  ASSERT_EQ(messages_.size(), 2u);
  EXPECT_EQ(messages_[0], std::string(kMessageBadIniValue) + "\nskin_main.ini [BUTTONPOS] 0");
  EXPECT_TRUE(messages_[1].starts_with(kMessageNoConfigFile));
}

}  // namespace
}  // namespace velmora::skin
