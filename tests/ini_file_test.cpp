/*
 * Pins down how INI text is parsed, edited and saved, down to the exact bytes. Document tests
 * parse a string and read values or serialise it again; file tests write into a temporary folder
 * through WriteString, WriteStrings or Document::Save and compare what is on disk. Line ends and
 * blanks in the expected strings are therefore part of the rule being tested, as is the encoding a
 * file keeps after a write.
 */
#include "config/ini_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>

#include "config/text_encoding.h"
#include "platform/file_stamp.h"
#include "tests/test_support.h"

namespace velmora::ini {
namespace {

using velmora::testing::ReadFile;
using velmora::testing::TempDir;
using velmora::testing::TestFiles;
using velmora::testing::WriteFile;

TEST(IniRead, FindsValuesWithoutRegardToCaseAndTrimsBlanks) {
  // Tabs count as blanks, and the quotes around a value are dropped. K1 has a different value in
  // each section, so a lookup that ignored the section would show.
  const Document doc = Document::Parse(
      "; comment\r\n"
      "  [Config1]  \r\n"
      "  K1 =  5  \r\n"
      "dpi_level\t=\t2\r\n"
      "NAME=\"quoted value\"\r\n"
      "[config2]\r\n"
      "K1=7\r\n");
  EXPECT_EQ(doc.Read("config1", "k1", 5), "5");
  EXPECT_EQ(doc.Read("CONFIG1", "DPI_LEVEL", 5), "2");
  EXPECT_EQ(doc.Read("Config1", "name", 100), "quoted value");
  EXPECT_EQ(doc.Read("Config2", "K1", 5), "7");
}

TEST(IniRead, MissingFileSectionOrKeyGivesEmptyText) {
  TempDir dir;
  EXPECT_EQ(ReadString(dir / "absent.ini", "Init", "CurConfig", 5), "");
  const Document doc = Document::Parse("[Init]\r\nCurConfig=3\r\n");
  EXPECT_EQ(doc.Read("Other", "CurConfig", 5), "");
  EXPECT_EQ(doc.Read("Init", "Missing", 5), "");
  EXPECT_FALSE(doc.Contains("Init", "Missing"));
  EXPECT_TRUE(doc.Contains("init", "curconfig"));
}

TEST(IniRead, BufferLengthCutsTheValue) {
  const Document doc = Document::Parse("[S]\nK4=12345\nDPI_SET1=1234567890123\nNAME=宏一二三\n");
  // The length counts the terminator, as a C buffer would: 5 leaves room for 1234, and 1 for
  // nothing.
  EXPECT_EQ(doc.Read("S", "K4", 5), "1234");
  EXPECT_EQ(doc.Read("S", "DPI_SET1", 10), "123456789");
  EXPECT_EQ(doc.Read("S", "K4", 1), "");
  // Counted in UTF-16 code units, as the wide profile functions count.
  EXPECT_EQ(doc.Read("S", "NAME", 3), "宏一");
}

TEST(IniRead, OnlyTheFirstSectionOfANameIsSearched) {
  const Document doc = Document::Parse("[A]\nX=1\n[B]\nY=2\n[a]\nX=3\nZ=4\n");
  EXPECT_EQ(doc.Read("A", "X", 5), "1");
  EXPECT_EQ(doc.Read("A", "Z", 5), "");
}

TEST(IniRead, DecodesUtf16Utf8BomAndGbk) {
  // "[FUN_STRING]\r\n1=左键\r\n" in three encodings.
  const std::string utf8 = "[FUN_STRING]\r\n1=\xE5\xB7\xA6\xE9\x94\xAE\r\n";
  std::string utf16 = "\xFF\xFE";
  for (char16_t c : std::u16string(u"[FUN_STRING]\r\n1=左键\r\n")) {
    utf16.push_back(static_cast<char>(c & 0xFF));
    utf16.push_back(static_cast<char>(c >> 8));
  }
  // D7 opens a two-byte sequence in UTF-8 but F3 cannot continue it, so these bytes are not UTF-8
  // and are read as the legacy code page.
  const std::string gbk = "[FUN_STRING]\r\n1=\xD7\xF3\xBC\xFC\r\n";
  for (const std::string& bytes : {utf8, "\xEF\xBB\xBF" + utf8, utf16, gbk}) {
    EXPECT_EQ(Document::Parse(bytes).Read("FUN_STRING", "1", 64), "左键");
  }
  EXPECT_EQ(Document::Parse(utf16).encoding(), Encoding::Utf16Le);
  EXPECT_EQ(Document::Parse(gbk).encoding(), Encoding::Legacy);
}

TEST(IniWrite, CreatesTheFileWithCrlfLines) {
  TempDir dir;
  const auto file = dir / "config.ini";
  ASSERT_TRUE(WriteString(file, "Init", "CurConfig", "1", TestFiles()));
  ASSERT_TRUE(WriteString(file, "Config6", "K1", "1", TestFiles()));
  ASSERT_TRUE(WriteString(file, "Config6", "K2", "2", TestFiles()));
  EXPECT_EQ(ReadFile(file), "[Init]\r\nCurConfig=1\r\n[Config6]\r\nK1=1\r\nK2=2\r\n");
}

TEST(IniWrite, ExistingKeyKeepsItsPlaceNewKeyGoesToTheEndOfItsSection) {
  TempDir dir;
  const auto file = dir / "config.ini";
  WriteFile(file,
            "[Init]\r\nCurConfig=1\r\n\r\n"
            "[Config1]\r\n; keep me\r\n k1 = 1\r\nK2=2\r\n\r\n"
            "[Config2]\nK1=9\n");
  // The line is rewritten as key=value with the file's own spelling k1, and the blanks around it
  // go. K3 is then put after K2, before the blank line that closes the section.
  ASSERT_TRUE(WriteString(file, "CONFIG1", "K1", "17", TestFiles()));
  ASSERT_TRUE(WriteString(file, "Config1", "K3", "3", TestFiles()));
  ASSERT_TRUE(WriteString(file, "Config2", "K2", "4", TestFiles()));
  ASSERT_TRUE(WriteString(file, "Config3", "K1", "5", TestFiles()));
  EXPECT_EQ(ReadFile(file),
            "[Init]\r\nCurConfig=1\r\n\r\n"
            "[Config1]\r\n; keep me\r\nk1=17\r\nK2=2\r\nK3=3\r\n\r\n"
            "[Config2]\nK1=9\nK2=4\r\n"
            "[Config3]\r\nK1=5\r\n");
}

TEST(IniWrite, UnterminatedLastLineGetsItsLineEnd) {
  TempDir dir;
  const auto file = dir / "a.ini";
  WriteFile(file, "[A]\r\nX=1");
  ASSERT_TRUE(WriteString(file, "B", "Y", "2", TestFiles()));
  EXPECT_EQ(ReadFile(file), "[A]\r\nX=1\r\n[B]\r\nY=2\r\n");
}

TEST(IniWrite, KeepsTheEncodingOfTheFile) {
  TempDir dir;
  const auto file = dir / "skin.ini";
  std::string utf16 = "\xFF\xFE";
  for (char16_t c : std::u16string(u"[A]\r\nX=宏\r\n")) {
    utf16.push_back(static_cast<char>(c & 0xFF));
    utf16.push_back(static_cast<char>(c >> 8));
  }
  WriteFile(file, utf16);
  ASSERT_TRUE(WriteString(file, "A", "Y", "1", TestFiles()));
  const std::string bytes = ReadFile(file);
  EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");
  // X proves the old text survived, and Y that the new line was added in two-byte units too;
  // single bytes would not decode here.
  EXPECT_EQ(Document::Parse(bytes).Read("A", "X", 10), "宏");
  EXPECT_EQ(Document::Parse(bytes).Read("A", "Y", 10), "1");
}

TEST(IniWrite, ABatchEqualsTheSameSingleWrites) {
  TempDir dir;
  WriteFile(dir / "one.ini", "[S]\r\nB=0\r\n");
  WriteFile(dir / "batch.ini", "[S]\r\nB=0\r\n");
  // A and a name the same key: A=1 is appended, B=0 becomes B=2 in place, then a=3 changes the A
  // line, leaving B=2 and A=3.
  const std::vector<std::pair<std::string, std::string>> values = {{"A", "1"}, {"B", "2"}, {"a", "3"}};
  for (const auto& [k, v] : values) WriteString(dir / "one.ini", "S", k, v, TestFiles());
  WriteStrings(dir / "batch.ini", "S", values, TestFiles());
  EXPECT_EQ(ReadFile(dir / "one.ini"), ReadFile(dir / "batch.ini"));
  EXPECT_EQ(ReadString(dir / "batch.ini", "S", "A", 5), "3");
}

TEST(IniWrite, ReadOnlyFileIsRefusedAndLeftAsItWas) {
  TempDir dir;
  const auto file = dir / "config.ini";
  WriteFile(file, "[Init]\r\nCurConfig=2\r\n");
  // Replacing a file by rename needs write permission on its folder, not on the file, so the
  // refusal has to come from a check of the file itself.
  std::filesystem::permissions(file, std::filesystem::perms::owner_read);
  const SaveResult refused = WriteString(file, "Init", "CurConfig", "3", TestFiles());
  EXPECT_FALSE(refused);
  EXPECT_EQ(refused.error(), file.string() + ": the file is read-only");
  EXPECT_EQ(ReadFile(file), "[Init]\r\nCurConfig=2\r\n");
}

// A write that fails half-way (here the file-size limit stops the temporary
// file, as a full disk would) must leave the previous file byte-identical and
// no temporary file behind.
TEST(IniWrite, InterruptedWriteLeavesThePreviousFileIntact) {
  TempDir dir;
  const auto file = dir / "Macro.dat";
  const std::string previous = "[Macros]\r\nmacroNum=1\r\n0=065000\r\n";
  WriteFile(file, previous);

  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  // Going over the size limit raises SIGXFSZ, which ends the process by default; ignored, the
  // write fails with an error the code can report.
  auto* const oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit limited = saved;
  // The previous file is 32 bytes and would fit in 64; the new one, with a value of 3192
  // characters, does not.
  limited.rlim_cur = 64;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
  const SaveResult written = WriteString(file, "Macros", "0", std::string(3192, '7'), TestFiles());
  // Limit and handler apply to the whole process, so both go back before the checks, which may
  // print or write files.
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, oldHandler);

  EXPECT_FALSE(written);
  EXPECT_NE(written.error().find("Macro.dat"), std::string::npos) << written.error();
  EXPECT_EQ(ReadFile(file), previous);
  int entries = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path())) ++entries;
  EXPECT_EQ(entries, 1);
}

TEST(IniWrite, AnUnchangedDocumentLeavesItsFileAloneAndAChangedOneReplacesIt) {
  TempDir dir;
  const auto file = dir / "config.ini";
  WriteFile(file, "[Config1]\r\nDPI_LEVEL=2\r\n");
  // A replacement by rename gives the name another file (inode).
  const FileStamp original = StampOfFile(file);
  ASSERT_TRUE(original.exists);

  Document same = Document::Load(file);
  same.Write("Config1", "DPI_LEVEL", "2");
  ASSERT_TRUE(same.Save(file, TestFiles()));
  EXPECT_EQ(StampOfFile(file).inode, original.inode);

  // The same bytes to another file are a write all the same.
  ASSERT_TRUE(same.Save(dir / "copy.ini", TestFiles()));
  EXPECT_EQ(ReadFile(dir / "copy.ini"), "[Config1]\r\nDPI_LEVEL=2\r\n");

  Document changed = Document::Load(file);
  changed.Write("Config1", "DPI_LEVEL", "3");
  ASSERT_TRUE(changed.Save(file, TestFiles()));
  // The new file is complete before it takes the name, while the old one still exists, so the two
  // cannot have the same inode number.
  EXPECT_NE(StampOfFile(file).inode, original.inode);
  EXPECT_EQ(ReadFile(file), "[Config1]\r\nDPI_LEVEL=3\r\n");
}

TEST(IniWrite, ReplacesTheFileALinkPointsTo) {
  TempDir dir;
  WriteFile(dir / "real.ini", "[A]\r\nX=1\r\n");
  std::filesystem::create_symlink(dir / "real.ini", dir / "link.ini");
  ASSERT_TRUE(WriteString(dir / "link.ini", "A", "X", "2", TestFiles()));
  // A rename onto the link's own name would turn it into a plain file, so the target has to be
  // found first.
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "link.ini"));
  EXPECT_EQ(ReadFile(dir / "real.ini"), "[A]\r\nX=2\r\n");
}

TEST(IniWrite, ALinkToAMissingFileCreatesTheFileItNames) {
  TempDir dir;
  std::filesystem::create_directories(dir / "real");
  // The target is relative, so it counts from the link's folder and not from the working
  // directory.
  std::filesystem::create_symlink("real/config.ini", dir / "config.ini");
  ASSERT_TRUE(WriteString(dir / "config.ini", "Init", "CurConfig", "2", TestFiles()));
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "config.ini"));
  EXPECT_EQ(ReadFile(dir / "real" / "config.ini"), "[Init]\r\nCurConfig=2\r\n");
}

// Code page 936 as Windows decodes it, including what glibc's GBK rejects:
// the euro sign at 0x80, the user-defined areas and the free positions (both
// in the private use area), and 0xFF.
TEST(IniRead, DecodesCodePage936AsWindowsDoes) {
  // The user-defined areas follow one another: rows AA to AF hold 6 x 94 = 564 characters from
  // U+E000, so F8 A1 is U+E234; rows F8 to FE hold 7 x 94 = 658 more, ending with FE FE at U+E4C5;
  // A1 40 goes on at U+E4C6.
  const std::pair<std::string, std::u16string> cases[] = {
      {"\xD7\xF3", u"左"},     {"\x80", u"\u20AC"},     {"\xA1\xA4", u"\u00B7"},     {"\xA1\xAA", u"\u2014"},
      {"\xAA\xA1", u"\uE000"}, {"\xF8\xA1", u"\uE234"}, {"\xA1\x40", u"\uE4C6"},     {"\xA2\xAB", u"\uE766"},
      {"\xFE\x50", u"\uE815"}, {"\xFE\xFE", u"\uE4C5"}, {"\xFF", u"\uF8F5"},         {"\x81\x40", u"\u4E02"},
      {"\x81\r", u"\uFFFD\r"}, {"\x81", u"\uFFFD"},     {"\x81\x7F", u"\uFFFD\x7F"},
  };
  for (const auto& [bytes, units] : cases) {
    // A lead byte without a valid trail byte becomes U+FFFD and the next byte is read on its own,
    // so 81 0D keeps its carriage return and the line end with it.
    EXPECT_EQ(text::DecodeLegacyCodePage(bytes), units) << bytes;
  }
}

TEST(IniWrite, EveryCodePage936CharacterEncodesBackToItsBytes) {
  for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
    for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
      // 7F is not a trail byte in this code page, which leaves 126 x 190 = 23940 pairs; each must
      // have a character of its own to come back as itself.
      if (trail == 0x7F) continue;
      const std::string bytes{static_cast<char>(lead), static_cast<char>(trail)};
      EXPECT_EQ(text::EncodeLegacyCodePage(text::DecodeLegacyCodePage(bytes)), bytes) << lead << " " << trail;
    }
  }
  EXPECT_EQ(text::EncodeLegacyCodePage(u"\u20AC\uF8F5"), "\x80\xFF");
  EXPECT_EQ(text::EncodeLegacyCodePage(u"\U0001F600"), std::nullopt);
}

// A legacy file whose lines hold bytes no decoder takes exactly: a write
// changes its one line and leaves every other byte as it was.
TEST(IniWrite, KeepsTheBytesOfEveryLineItDoesNotChange) {
  TempDir dir;
  const auto file = dir / "skin.ini";
  // 81 before the carriage return decodes to U+FFFD, from which 81 cannot be got back, so
  // unchanged lines must be written from their original bytes.
  const std::string before =
      "[FUN_STRING]\r\n1=\xD7\xF3\xBC\xFC\x81\r\n2=\xAA\xA1\x80\xFF\n[Config1]\r\nK1=1\r";
  WriteFile(file, before);
  ASSERT_TRUE(WriteString(file, "Config1", "K1", "2", TestFiles()));
  ASSERT_TRUE(WriteString(file, "FUN_STRING", "3", "左", TestFiles()));
  EXPECT_EQ(
      ReadFile(file),
      "[FUN_STRING]\r\n1=\xD7\xF3\xBC\xFC\x81\r\n2=\xAA\xA1\x80\xFF\n3=\xD7\xF3\r\n[Config1]\r\nK1=2\r");
  EXPECT_EQ(Document::Load(file).encoding(), Encoding::Legacy);
}

// A written character the legacy code page has no form for becomes '?', as
// Windows writes it; the file stays in its code page, every other line as it
// was (found by fuzzing: the file used to turn into UTF-8 as a whole).
TEST(IniWrite, ACharacterWithoutLegacyFormIsWrittenAsAQuestionMark) {
  const std::string before = "[Macros]\r\n0=\xD7\xF3\x81\r\n";
  Document doc = Document::Parse(before);
  ASSERT_EQ(doc.encoding(), Encoding::Legacy);
  // U+1F600 is a surrogate pair in UTF-16, two units, hence two question marks; 左 has a legacy
  // form and is written as D7 F3.
  doc.Write("Macros", "1", "\xF0\x9F\x98\x80\xE5\xB7\xA6");  // U+1F600, 左
  EXPECT_EQ(doc.Serialize(), before + "1=??\xD7\xF3\r\n");
}

TEST(IniRead, UnchangedDocumentsGiveBackTheirBytes) {
  std::string utf16;
  for (char16_t c : std::u16string(u"[A]\r\nX=1\r\n")) {
    utf16.push_back(static_cast<char>(c & 0xFF));
    utf16.push_back(static_cast<char>(c >> 8));
  }
  for (const std::string& bytes :
       {std::string("[A]\r\nX=\xE5\xB7\xA6\n\r\r\n"), std::string("\xEF\xBB\xBF[A]\r\n\xD7"),
        "\xFF\xFE" + utf16 + "Z", utf16 + "Z", std::string("\x81\x81\n\x81")}) {
    // Each input holds something that decoding and encoding again could lose: mixed line ends, a
    // character cut off at the end, or an odd last byte in UTF-16.
    EXPECT_EQ(Document::Parse(bytes).Serialize(), bytes);
  }
}

// UTF-16LE without a byte-order mark (NULs in every other byte) is read as
// UTF-16, and written in it: a new section does not come out in UTF-8. An
// odd last byte stays.
TEST(IniWrite, KeepsUtf16WithoutByteOrderMark) {
  TempDir dir;
  const auto file = dir / "config.ini";
  const auto utf16 = [](std::u16string_view units) {
    std::string out;
    for (char16_t c : units) {
      out.push_back(static_cast<char>(c & 0xFF));
      out.push_back(static_cast<char>(c >> 8));
    }
    return out;
  };
  WriteFile(file, utf16(u"[Init]\r\nCurConfig=3\r\n[Config3]\r\nK1=左\r\n") + "!");
  // 左 is E6 5D in UTF-16LE, a pair without a NUL, and must not keep the file from being
  // recognised.
  EXPECT_EQ(Document::Load(file).encoding(), Encoding::Utf16LeNoBom);
  EXPECT_EQ(ReadString(file, "Init", "CurConfig", 5), "3");
  EXPECT_EQ(ReadString(file, "Config3", "K1", 5), "左");
  ASSERT_TRUE(WriteString(file, "Config4", "K1", "1", TestFiles()));
  // The new section goes in before the odd byte; after it, each new unit would be shifted by one
  // byte.
  EXPECT_EQ(ReadFile(file),
            utf16(u"[Init]\r\nCurConfig=3\r\n[Config3]\r\nK1=左\r\n[Config4]\r\nK1=1\r\n") + "!");
}

}  // namespace
}  // namespace velmora::ini
