// Dates and times as the engine writes them: now from the engine's clock and
// time zone, date formats such as "m/d/yyyy" in 35 languages, and the texts
// of dynamic stamps.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/expected.h"

namespace pdfdrell::engine {

class Engine;

// A local date and time with its offset from UTC in minutes.
struct LocalDateTime {
  std::int64_t year = 1970;
  std::uint32_t month = 1, day = 1;
  std::uint32_t hour = 0, minute = 0, second = 0;
  std::int32_t offset_minutes = 0;
  std::uint32_t weekday = 4;  // 0 Sunday; 1970-01-01 was a Thursday

  // "D:YYYYMMDDHHmmSS" and the zone: "Z", or "+HH'mm'" / "-HH'mm'".
  std::string pdf_date() const;
  // "YYYY-MM-DD".
  std::string iso_date() const;
};

// The civil date and time of `seconds` since 1970 shifted by the offset.
LocalDateTime local_date_time(std::uint64_t seconds, std::int32_t offset_minutes);

// Whole UTC seconds since 1970 from the engine's clock, else the system's; 0 before 1970.
std::uint64_t now_unix_seconds(const Engine& engine);
// Now in the engine's time zone (else the local one); 1970-01-01 before 1970.
LocalDateTime now_local(const Engine& engine);

inline constexpr std::string_view kDefaultDateFormat = "m/d/yyyy";
inline constexpr std::size_t kMaxDateFormatLength = 64;

// The trimmed pattern, or why it can't be used.
Expected<std::string, std::string> parse_date_format(std::string_view pattern);

// One language of dates: its code, its own name, month and weekday names
// (weekdays from Sunday) and the genitive month names where the language
// has them (empty otherwise).
struct DateLanguage {
  std::string code;
  std::string native_name;
  std::array<std::string, 12> months, short_months, genitive_months;
  std::array<std::string, 7> weekdays, short_weekdays;
};
// The 35 languages in their fixed order, English first.
const std::vector<DateLanguage>& date_languages();
// The language of a code (ASCII case ignored); none for an unknown one.
const DateLanguage* find_date_language(std::string_view code);

// The date in the pattern (checked by parse_date_format) with the
// language's names: yyyy, yy, mmmm, mmm, mm, m, dddd, ddd, dd, d; "\" shows
// the next character as it is.
std::string format_date(const LocalDateTime& date, std::string_view pattern,
                        const DateLanguage& language);

// Today in the given pattern or the engine's ("m/d/yyyy" without one) and the
// given language or the engine's (English without one or for an unknown code).
Expected<std::string, std::string> format_today(const Engine& engine,
                                                std::optional<std::string_view> pattern,
                                                std::optional<std::string_view> language);

// The distinct characters WinAnsiEncoding can't hold, in order of first use.
std::vector<char32_t> unencodable_characters(std::string_view text);

// format_today, refused when the standard fonts can't write the result.
Expected<std::string, std::string> fill_rado_date_text(const Engine& engine,
                                                       std::optional<std::string_view> pattern,
                                                       std::optional<std::string_view> language);

// Today in the engine's pattern with a language's names, as a session writes
// it into a stamp: fill_rado_date_text without a pattern of its own.
Expected<std::string, std::string> date_text(const Engine& engine,
                                             std::optional<std::string_view> language);
// Sets or clears the engine's date language (Engine::set_date_language).
Expected<void, std::string> find_date_locale(Engine& engine, std::optional<std::string_view> code);

// "By {author} at {time}, {date}" ("at ..." without an author).
std::string dynamic_stamp_line(const Engine& engine, std::string_view author);
// The template with {name}, {date} and {time} filled, cut to 200 characters.
std::string fill_stamp_line(const Engine& engine, std::string_view line_template,
                            std::string_view author);

}  // namespace pdfdrell::engine
