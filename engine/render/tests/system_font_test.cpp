#include "engine/render/system_font/cjk_fallback.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "engine/fonts/tests/font_builder.h"
#include "engine/render/system_font/font_folders.h"
#include "tools/testing/peer.h"

namespace pdfdrell::render {
namespace {

using namespace pdfdrell::fonts::fixtures;

constexpr char32_t kSimplifiedProbe = 0x6B22;

TEST(SystemFont, FamilyClasses) {
  struct Case {
    std::string_view name;
    CjkFamilyClass family;
  };
  constexpr Case kCases[] = {
      {"ABCDEF+SimHei", CjkFamilyClass::Hei},
      {"abcdef+SimHei", CjkFamilyClass::Hei},  // the prefix stays, "simhei" still found
      {"FZKTK--GBK1-0", CjkFamilyClass::Kai},
      {"FangSong_GB2312", CjkFamilyClass::FangSong},  // before "song"
      {"STSong-Light", CjkFamilyClass::Song},
      {"\xE5\xAE\x8B\xE4\xBD\x93", CjkFamilyClass::Song},  // the Song character
      {"ABCDEF+KaiTi", CjkFamilyClass::Kai},
      {"MS-Mincho", CjkFamilyClass::Default},
      {"", CjkFamilyClass::Default},
  };
  for (const Case& k : kCases) {
    SCOPED_TRACE(k.name);
    EXPECT_EQ(cjk_family_class(k.name), k.family);
  }
}

TEST(SystemFont, CandidateFilesByScriptClassAndWeight) {
  EXPECT_EQ(cjk_candidate_files(CjkScript::SimplifiedChinese, CjkFamilyClass::Default, true).front(),
            "msyhbd.ttc");
  EXPECT_EQ(cjk_candidate_files(CjkScript::SimplifiedChinese, CjkFamilyClass::Default, false).front(),
            "msyh.ttc");
  EXPECT_EQ(cjk_candidate_files(CjkScript::SimplifiedChinese, CjkFamilyClass::Hei, false),
            (std::vector<std::string_view>{"simhei.ttf", "msyh.ttc", "simsun.ttc", "msjh.ttc"}));
  EXPECT_EQ(cjk_candidate_files(CjkScript::Korean, CjkFamilyClass::Song, true),
            (std::vector<std::string_view>{"malgun.ttf", "gulim.ttc"}));
  EXPECT_EQ(cjk_script_name(CjkScript::TraditionalChinese), "TraditionalChinese");
  EXPECT_EQ(cjk_family_class_name(CjkFamilyClass::FangSong), "FangSong");
}

// A face mapping `c`, named `family` (name ID 1) and `style` (ID 2).
ByteVector face(char32_t c, std::u16string_view family, std::u16string_view style = u"Regular") {
  return glyf_font({{}, {1000, {square(0, 0, 100)}}}, {{c, 1}}, 1000,
                   {{"name", name_table({{3, 1, 0x409, 1, utf16be(family)},
                                         {3, 1, 0x409, 2, utf16be(style)}})}});
}

// A collection of the faces: their table offsets moved to count from the
// start of the collection.
ByteVector collection(const std::vector<ByteVector>& faces) {
  ByteVector out;
  put_tag(out, "ttcf"), put32(out, 0x00010000), put32(out, static_cast<std::uint32_t>(faces.size()));
  std::size_t base = 12 + faces.size() * 4;
  std::vector<std::size_t> bases;
  for (const ByteVector& f : faces) {
    bases.push_back(base);
    put32(out, static_cast<std::uint32_t>(base));
    base += f.size();
  }
  for (std::size_t i = 0; i < faces.size(); ++i) {
    ByteVector f = faces[i];
    std::size_t tables = (f[4] << 8) | f[5];
    for (std::size_t t = 0; t < tables; ++t) {
      std::size_t at = 12 + t * 16 + 8;
      std::uint32_t offset = (std::uint32_t{f[at]} << 24) | (f[at + 1] << 16) | (f[at + 2] << 8) | f[at + 3];
      offset += static_cast<std::uint32_t>(bases[i]);
      f[at] = static_cast<std::uint8_t>(offset >> 24), f[at + 1] = static_cast<std::uint8_t>(offset >> 16);
      f[at + 2] = static_cast<std::uint8_t>(offset >> 8), f[at + 3] = static_cast<std::uint8_t>(offset);
    }
    out.insert(out.end(), f.begin(), f.end());
  }
  return out;
}

FontQuery chinese(std::string name = "SimSun", bool bold = false) {
  FontQuery q;
  q.name = std::move(name);
  q.collection = CharacterCollection::SimplifiedChinese;
  q.bold = bold;
  return q;
}

struct CountingResolver {
  std::shared_ptr<int> calls = std::make_shared<int>(0);
  FontResolver resolver() {
    auto c = calls;
    return [c](const FontQuery&) -> std::optional<FontAnswer> {
      ++*c;
      return FontAnswer{std::make_shared<const ByteVector>(ByteVector{1}), 99};
    };
  }
};

// PDFDRELL_SYSTEM_FONTS set for one test, restored afterwards.
class ScopedSwitch {
 public:
  explicit ScopedSwitch(const char* value) {
    if (const char* old = std::getenv("PDFDRELL_SYSTEM_FONTS")) old_ = old;
    if (value) {
      ::setenv("PDFDRELL_SYSTEM_FONTS", value, 1);
    } else {
      ::unsetenv("PDFDRELL_SYSTEM_FONTS");
    }
  }
  ~ScopedSwitch() {
    if (old_) {
      ::setenv("PDFDRELL_SYSTEM_FONTS", old_->c_str(), 1);
    } else {
      ::unsetenv("PDFDRELL_SYSTEM_FONTS");
    }
  }

 private:
  std::optional<std::string> old_;
};

TEST(SystemFont, TheFaceNamingTheScriptWins) {
  ScopedSwitch on(nullptr);
  testing::TempDir dir;
  std::filesystem::create_directories(dir / "truetype/windows");
  // Faces 0 and 1 both map the probe; only face 1's family has the word SC.
  testing::write_file(dir.path() / "truetype/windows/MSYH.TTC",
                      as_chars(collection({face(kSimplifiedProbe, u"Foo Hei"),
                                           face(kSimplifiedProbe, u"Foo SC"),
                                           face('A', u"Foo SC")})));
  CjkFallbackFonts fonts({dir.path()});
  CountingResolver fallback;
  auto answer = fonts.resolve(chinese(), fallback.resolver(), true);
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->face_index, 1u);
  EXPECT_EQ(*fallback.calls, 0);

  // Equal scores: the lower face index stays.
  testing::TempDir equal;
  testing::write_file(equal / "msyh.ttc", as_chars(collection({face(kSimplifiedProbe, u"Foo"),
                                                               face(kSimplifiedProbe, u"Bar")})));
  CjkFallbackFonts equal_fonts({equal.path()});
  auto first = equal_fonts.resolve(chinese(), fallback.resolver(), true);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->face_index, 0u);
}

TEST(SystemFont, BoldQueriesPreferBoldFaces) {
  ScopedSwitch on(nullptr);
  testing::TempDir dir;
  testing::write_file(dir / "simhei.ttf", as_chars(face(kSimplifiedProbe, u"SimHei", u"Regular")));
  testing::write_file(dir / "msyh.ttc", as_chars(collection({face(kSimplifiedProbe, u"YaHei", u"Regular"),
                                                             face(kSimplifiedProbe, u"YaHei", u"Bold")})));
  CjkFallbackFonts fonts({dir.path()});
  CountingResolver fallback;
  // msyhbd.ttc is missing: msyh.ttc, whose bold face scores higher.
  FontQuery bold = chinese("MicrosoftYaHei", false);
  bold.weight = 700;
  auto answer = fonts.resolve(bold, fallback.resolver(), true);
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->face_index, 1u);
  auto regular = fonts.resolve(chinese("MicrosoftYaHei"), fallback.resolver(), true);
  ASSERT_TRUE(regular);
  EXPECT_EQ(regular->face_index, 0u);
  // A Hei font tries simhei.ttf first.
  auto hei = fonts.resolve(chinese("ABCDEF+SimHei"), fallback.resolver(), true);
  ASSERT_TRUE(hei);
  EXPECT_EQ(hei->bytes->size(), face(kSimplifiedProbe, u"SimHei").size());
}

TEST(SystemFont, QueriesItDoesNotAnswerGoToTheDefault) {
  ScopedSwitch on(nullptr);
  testing::TempDir dir;
  testing::write_file(dir / "msyh.ttc", as_chars(face(kSimplifiedProbe, u"YaHei")));
  CjkFallbackFonts fonts({dir.path()});
  CountingResolver fallback;
  FontQuery standard = chinese();
  standard.kind = FontQuery::Kind::Standard14;
  FontQuery latin;
  latin.name = "Helvetica";
  FontQuery other = chinese();
  other.collection = CharacterCollection::Other;
  for (const FontQuery& q : {standard, latin, other}) {
    auto answer = fonts.resolve(q, fallback.resolver(), true);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->face_index, 99u);
  }
  EXPECT_EQ(*fallback.calls, 3);
  EXPECT_EQ(fonts.files_read(), 0u);
  // The render options' switch.
  EXPECT_EQ(fonts.resolve(chinese(), fallback.resolver(), false)->face_index, 99u);
  EXPECT_EQ(fonts.files_read(), 0u);
}

TEST(SystemFont, TheEnvironmentSwitch) {
  struct Case {
    const char* value;
    bool looks_up;
  };
  const Case kCases[] = {{"0", false}, {"00", true}, {"false", true}, {"", true}, {"1", true}};
  for (const Case& k : kCases) {
    SCOPED_TRACE(k.value);
    ScopedSwitch value(k.value);
    testing::TempDir dir;
    testing::write_file(dir / "msyh.ttc", as_chars(face(kSimplifiedProbe, u"YaHei")));
    CjkFallbackFonts fonts({dir.path()});
    CountingResolver fallback;
    auto answer = fonts.resolve(chinese(), fallback.resolver(), true);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->face_index == 99u, !k.looks_up);
  }
}

TEST(SystemFont, AnUnansweredKeyIsRememberedWithoutFileAccess) {
  ScopedSwitch on(nullptr);
  testing::TempDir dir;
  testing::write_file(dir / "msyh.ttc", as_chars(face('A', u"Latin Only")));
  CjkFallbackFonts fonts({dir.path()});
  CountingResolver fallback;
  EXPECT_EQ(fonts.resolve(chinese(), fallback.resolver(), true)->face_index, 99u);
  std::size_t read = fonts.files_read();
  EXPECT_EQ(read, 1u);
  std::filesystem::remove(dir / "msyh.ttc");
  EXPECT_EQ(fonts.resolve(chinese("Other"), fallback.resolver(), true)->face_index, 99u);
  EXPECT_EQ(fonts.files_read(), read);
  EXPECT_EQ(*fallback.calls, 2);
}

TEST(SystemFont, FilesAreReadWithinTheLimit) {
  testing::TempDir dir;
  testing::write_file(dir / "small.ttf", "font");
  ASSERT_TRUE(read_font_file_bounded(dir / "small.ttf"));
  EXPECT_EQ(*read_font_file_bounded(dir / "small.ttf"), (ByteVector{'f', 'o', 'n', 't'}));
  testing::write_file(dir / "large.ttc", "");
  std::filesystem::resize_file(dir / "large.ttc", kMaxSystemFontBytes + 1);  // sparse
  EXPECT_EQ(read_font_file_bounded(dir / "large.ttc"), nullptr);
  std::filesystem::resize_file(dir / "large.ttc", kMaxSystemFontBytes);
  auto limit = read_font_file_bounded(dir / "large.ttc");
  ASSERT_TRUE(limit);
  EXPECT_EQ(limit->size(), kMaxSystemFontBytes);
  std::filesystem::create_directory(dir / "folder.ttc");
  EXPECT_EQ(read_font_file_bounded(dir / "folder.ttc"), nullptr);
  EXPECT_EQ(read_font_file_bounded(dir / "missing.ttc"), nullptr);
}

TEST(SystemFont, TheResolverWrapsTheDefault) {
  ScopedSwitch off("0");
  CountingResolver fallback;
  FontResolver resolver = make_cjk_fallback_resolver(fallback.resolver(), true);
  auto answer = resolver(chinese());
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->face_index, 99u);
  EXPECT_EQ(*fallback.calls, 1);
  // Without a default resolver nothing is answered, and nothing fails.
  EXPECT_EQ(make_cjk_fallback_resolver(nullptr, true)(chinese()), std::nullopt);
}

}  // namespace
}  // namespace pdfdrell::render
