#include "engine/engine/dates.h"

#include <gtest/gtest.h>

#include "engine/engine/engine.h"

namespace pdfdrell::engine {
namespace {

// 2026-01-05 09:05:07 UTC, a Monday.
constexpr std::uint64_t kMonday = 1767603907;

Engine clocked(std::uint64_t seconds, std::int32_t offset = 0) {
  Engine e;
  e.set_clock([seconds] { return seconds; });
  e.set_time_zone([offset](std::uint64_t) { return offset; });
  return e;
}

TEST(Dates, LocalDateTimeAndPdfDate) {
  const LocalDateTime t = local_date_time(kMonday, 0);
  EXPECT_EQ(t.year, 2026);
  EXPECT_EQ(t.month, 1u);
  EXPECT_EQ(t.day, 5u);
  EXPECT_EQ(t.weekday, 1u);
  EXPECT_EQ(t.pdf_date(), "D:20260105090507Z");
  EXPECT_EQ(local_date_time(kMonday, 90).pdf_date(), "D:20260105103507+01'30'");
  EXPECT_EQ(local_date_time(kMonday, -600).pdf_date(), "D:20260104230507-10'00'");
  EXPECT_EQ(local_date_time(0, 0).iso_date(), "1970-01-01");
  EXPECT_EQ(local_date_time(951782400, 0).iso_date(), "2000-02-29");
}

TEST(Dates, ParseDateFormatRefusals) {
  struct Case {
    std::string_view pattern;
    std::string result;
  };
  const Case cases[] = {
      {"  dd.mm.yyyy ", "dd.mm.yyyy"},
      {"", "the date format is empty"},
      {"   ", "the date format is empty"},
      {std::string_view("ddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddd"),
       "the date format is longer than 64 characters"},
      {"d/m/yyyy HH", "`H` is a time letter (H h M s t); put \\ before it to show it as is"},
      {"d \\a\\t yyyy", "d \\a\\t yyyy"},
      {"at d", "`t` is a time letter (H h M s t); put \\ before it to show it as is"},
      {"--", "the date format shows no year (y), month (m) or day (d)"},
      {"d/m/yyy", "`yyy` is not a date code; use yy or yyyy"},
      {"mmmmm d", "`mmmmm` is not a date code; use m, mm, mmm or mmmm"},
      {"ddddd", "`ddddd` is not a date code; use d, dd, ddd or dddd"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    auto r = parse_date_format(c.pattern);
    EXPECT_EQ(r ? *r : r.error(), c.result);
  }
}

TEST(Dates, EngineFormatAndLanguage) {
  Engine e = clocked(kMonday);
  EXPECT_EQ(*format_today(e, std::nullopt, std::nullopt), "1/5/2026");
  ASSERT_TRUE(e.set_date_format("m/d/yyyy"));
  EXPECT_FALSE(e.date_format());  // the default is stored as none
  EXPECT_FALSE(e.set_date_format("HH"));
  ASSERT_TRUE(e.set_date_format("dddd, d mmmm yy"));
  EXPECT_EQ(*format_today(e, std::nullopt, std::nullopt), "Monday, 5 January 26");
  EXPECT_EQ(*format_today(e, "yyyy-mm-dd \\d\\a\\y ddd", std::nullopt), "2026-01-05 day Mon");
  EXPECT_EQ(*format_today(e, "mmm", "zz"), "Jan");  // an unknown code falls back to English

  ASSERT_TRUE(e.set_date_language(" DE "));
  EXPECT_EQ(e.date_language(), "de");
  EXPECT_EQ(*format_today(e, "d. mmmm yyyy", std::nullopt), "5. Januar 2026");
  const auto unknown = e.set_date_language("xx");
  ASSERT_FALSE(unknown);
  EXPECT_TRUE(unknown.error().starts_with("unknown date language \"xx\" (use one of en, ja, zh-hans, "));
  EXPECT_EQ(e.date_language(), "de");
  ASSERT_TRUE(e.set_date_language(std::nullopt));
  EXPECT_FALSE(e.date_language());
}

TEST(Dates, TableOf35WithGenitiveMonths) {
  ASSERT_EQ(date_languages().size(), 35u);
  EXPECT_EQ(date_languages().front().code, "en");
  EXPECT_EQ(date_languages().back().code, "nb");
  const DateLanguage* ru = find_date_language("RU");
  ASSERT_NE(ru, nullptr);
  EXPECT_FALSE(ru->genitive_months[0].empty());
  EXPECT_NE(ru->genitive_months[0], ru->months[0]);
  const LocalDateTime t = local_date_time(kMonday, 0);
  EXPECT_EQ(format_date(t, "d mmmm", *ru), "5 " + ru->genitive_months[0]);
  EXPECT_EQ(format_date(t, "mmmm", *ru), ru->months[0]);
  EXPECT_TRUE(date_languages().front().genitive_months[0].empty());
  EXPECT_EQ(find_date_language("de")->native_name, "Deutsch");
}

TEST(Dates, WinAnsiAndRadoDates) {
  EXPECT_EQ(unencodable_characters("a\xc3\xa9?\xe2\x82\xac\xce\xb1\xce\xb1\xd0\xaf"),
            (std::vector<char32_t>{U'\u03b1', U'\u042f'}));
  Engine e = clocked(kMonday);
  EXPECT_EQ(*fill_rado_date_text(e, "dd.mm.yyyy", std::nullopt), "05.01.2026");
  const auto refused = fill_rado_date_text(e, "d mmmm yyyy", "el");
  ASSERT_FALSE(refused);
  EXPECT_TRUE(refused.error().starts_with("\"5 "));
  EXPECT_TRUE(refused.error().ends_with("); pick a numeric format such as dd.mm.yyyy"));
  EXPECT_NE(refused.error().find("can't be written into the PDF yet: Duze & Dido text is Western "
                                 "European only ("),
            std::string::npos);
}

TEST(Dates, StampLines) {
  Engine e = clocked(kMonday);
  EXPECT_EQ(dynamic_stamp_line(e, "  Ann  "), "By Ann at 9:05 am, Jan 5, 2026");
  EXPECT_EQ(dynamic_stamp_line(e, ""), "at 9:05 am, Jan 5, 2026");
  EXPECT_EQ(fill_stamp_line(e, "  Approved by {name} on {date} {time} ", " Bo "),
            "Approved by Bo on Jan 05, 2026 9:05 am");
  Engine noon = clocked(kMonday + 3 * 3600 - 305);  // 12:00:02
  EXPECT_EQ(fill_stamp_line(noon, "{time}", ""), "12:00 pm");
  Engine midnight = clocked(1767571200);  // 2026-01-05 00:00
  EXPECT_EQ(fill_stamp_line(midnight, "{time}", ""), "12:00 am");
  EXPECT_EQ(fill_stamp_line(e, std::string(300, 'x'), "").size(), 200u);
}

TEST(Dates, NowAndBefore1970) {
  Engine e = clocked(kMonday, 60);
  EXPECT_EQ(now_unix_seconds(e), kMonday);
  EXPECT_EQ(now_local(e).hour, 10u);
  EXPECT_EQ(e.now_unix_seconds(), kMonday);
  EXPECT_EQ(e.now_pdf_date().pdf_date(), now_local(e).pdf_date());
}

TEST(Dates, SessionDateTextUsesTheEnginesPattern) {
  Engine e = clocked(kMonday);
  ASSERT_TRUE(e.set_date_format("dd.mm.yyyy"));
  EXPECT_EQ(*date_text(e, std::nullopt), "05.01.2026");
  ASSERT_TRUE(e.set_date_format("d mmmm yyyy"));
  EXPECT_EQ(*date_text(e, "de"), "5 Januar 2026");
  // A month name the standard fonts can't write is refused.
  EXPECT_TRUE(date_text(e, "ru").error().find("can't be written into the PDF yet") != std::string::npos);
  ASSERT_TRUE(find_date_locale(e, " FR "));
  EXPECT_EQ(e.date_language(), "fr");
  EXPECT_FALSE(find_date_locale(e, "xx"));
  EXPECT_EQ(e.date_language(), "fr");
  ASSERT_TRUE(find_date_locale(e, std::nullopt));
  EXPECT_FALSE(e.date_language());
}

}  // namespace
}  // namespace pdfdrell::engine
