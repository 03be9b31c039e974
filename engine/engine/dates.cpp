#include "engine/engine/dates.h"

#include <unicode/dtfmtsym.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>

#include "engine/engine/engine.h"
#include "engine/engine/undrawable.h"
#include "engine/fonts/win_ansi.h"

namespace pdfdrell::engine {

namespace {

constexpr std::array<std::string_view, 35> kCodes = {
    "en", "ja", "zh-hans", "zh-hant", "cs", "pt-br", "de", "es", "fr", "ru", "kk", "bg",
    "te", "hu", "uk", "it", "ar", "ckb", "fa", "pl", "sl", "el", "tr", "lt",
    "id", "vi", "fi", "sq", "th", "ca", "ro", "lo", "hi", "ko", "nb"};

constexpr std::array<std::string_view, 12> kEnglishShortMonths = {
    "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Days from 1970-01-01 to the civil date (proleptic Gregorian), and back.
void civil_from_days(std::int64_t z, std::int64_t& y, std::uint32_t& m, std::uint32_t& d) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const auto doe = static_cast<std::uint64_t>(z - era * 146097);
  const std::uint64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  y = static_cast<std::int64_t>(yoe) + era * 400;
  const std::uint64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::uint64_t mp = (5 * doy + 2) / 153;
  d = static_cast<std::uint32_t>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<std::uint32_t>(mp < 10 ? mp + 3 : mp - 9);
  if (m <= 2) ++y;
}

std::string utf8(const icu::UnicodeString& s) {
  std::string out;
  s.toUTF8String(out);
  return out;
}

DateLanguage load_language(std::string_view code) {
  DateLanguage lang;
  lang.code = std::string(code);
  std::string tag(code);
  if (tag == "zh-hans") tag = "zh-Hans";
  if (tag == "zh-hant") tag = "zh-Hant";
  if (tag == "pt-br") tag = "pt-BR";
  UErrorCode status = U_ZERO_ERROR;
  const icu::Locale locale = icu::Locale::forLanguageTag(tag, status);
  if (U_FAILURE(status)) return lang;
  icu::UnicodeString name;
  locale.getDisplayName(locale, name);
  lang.native_name = utf8(name);
  icu::DateFormatSymbols symbols(locale, status);
  if (U_FAILURE(status)) return lang;
  using S = icu::DateFormatSymbols;
  std::int32_t n = 0;
  const icu::UnicodeString* months = symbols.getMonths(n, S::STANDALONE, S::WIDE);
  const icu::UnicodeString* format_months = symbols.getMonths(n, S::FORMAT, S::WIDE);
  const icu::UnicodeString* short_months = symbols.getMonths(n, S::STANDALONE, S::ABBREVIATED);
  for (std::size_t i = 0; i < 12 && static_cast<std::int32_t>(i) < n; ++i) {
    lang.months[i] = utf8(months[i]);
    lang.short_months[i] = utf8(short_months[i]);
    // A language whose months change after a day number ("5 января") has
    // genitive forms; the others leave them empty.
    if (format_months[i] != months[i]) lang.genitive_months[i] = utf8(format_months[i]);
  }
  const icu::UnicodeString* days = symbols.getWeekdays(n, S::STANDALONE, S::WIDE);
  const icu::UnicodeString* short_days = symbols.getWeekdays(n, S::STANDALONE, S::ABBREVIATED);
  for (std::size_t i = 0; i < 7 && static_cast<std::int32_t>(i + 1) < n; ++i) {
    lang.weekdays[i] = utf8(days[i + 1]);  // ICU counts weekdays from 1 (Sunday)
    lang.short_weekdays[i] = utf8(short_days[i + 1]);
  }
  return lang;
}

bool ascii_iequal(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto l = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (l(a[i]) != l(b[i])) return false;
  }
  return true;
}

std::string_view trim(std::string_view s) {
  auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
  while (!s.empty() && space(s.front())) s.remove_prefix(1);
  while (!s.empty() && space(s.back())) s.remove_suffix(1);
  return s;
}

std::size_t code_points(std::string_view s) {
  std::size_t n = 0;
  for (unsigned char c : s) n += (c & 0xc0) != 0x80;
  return n;
}

std::string two(std::uint32_t v) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02u", v % 100);
  return buf;
}

std::int32_t local_offset_minutes(std::uint64_t seconds) {
  const auto t = static_cast<std::time_t>(seconds);
  std::tm tm{};
  if (!localtime_r(&t, &tm)) return 0;
  return static_cast<std::int32_t>(tm.tm_gmtoff / 60);
}

std::string twelve_hour(const LocalDateTime& t) {
  const std::uint32_t h = t.hour % 12 == 0 ? 12 : t.hour % 12;
  return std::to_string(h) + ":" + two(t.minute) + (t.hour < 12 ? " am" : " pm");
}

}  // namespace

LocalDateTime local_date_time(std::uint64_t seconds, std::int32_t offset_minutes) {
  LocalDateTime t;
  t.offset_minutes = offset_minutes;
  const std::int64_t shifted =
      static_cast<std::int64_t>(std::min<std::uint64_t>(seconds, 253402300799ull)) +
      std::int64_t{offset_minutes} * 60;
  const std::int64_t days = shifted >= 0 ? shifted / 86400 : (shifted - 86399) / 86400;
  const std::int64_t rest = shifted - days * 86400;
  civil_from_days(days, t.year, t.month, t.day);
  t.hour = static_cast<std::uint32_t>(rest / 3600);
  t.minute = static_cast<std::uint32_t>(rest / 60 % 60);
  t.second = static_cast<std::uint32_t>(rest % 60);
  t.weekday = static_cast<std::uint32_t>(((days % 7) + 7 + 4) % 7);
  return t;
}

std::string LocalDateTime::pdf_date() const {
  char buf[64];
  std::snprintf(buf, sizeof buf, "D:%04lld%02u%02u%02u%02u%02u", static_cast<long long>(year), month,
                day, hour, minute, second);
  std::string text = buf;
  if (offset_minutes == 0) return text + "Z";
  const std::int32_t a = offset_minutes < 0 ? -offset_minutes : offset_minutes;
  std::snprintf(buf, sizeof buf, "%c%02d'%02d'", offset_minutes < 0 ? '-' : '+', a / 60, a % 60);
  return text + buf;
}

std::string LocalDateTime::iso_date() const {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04lld-%02u-%02u", static_cast<long long>(year), month, day);
  return buf;
}

std::uint64_t now_unix_seconds(const Engine& engine) {
  if (engine.clock()) return engine.clock()();
  const EngineTime now = system_time();
  return now.after_epoch ? now.seconds : 0;
}

LocalDateTime now_local(const Engine& engine) {
  const std::uint64_t seconds = now_unix_seconds(engine);
  std::int32_t offset = engine.time_zone() ? engine.time_zone()(seconds) : local_offset_minutes(seconds);
  // An offset beyond a day is no time zone; the date then stays UTC.
  if (offset < -1440 || offset > 1440) offset = 0;
  return local_date_time(seconds, offset);
}

Expected<std::string, std::string> parse_date_format(std::string_view pattern) {
  const std::string_view p = trim(pattern);
  if (p.empty()) return make_unexpected(std::string("the date format is empty"));
  if (code_points(p) > kMaxDateFormatLength)
    return make_unexpected("the date format is longer than " + std::to_string(kMaxDateFormatLength) +
                           " characters");
  bool escaped = false;
  bool has_code = false;
  for (char c : p) {
    if (escaped) {
      escaped = false;
      continue;
    }
    if (c == '\\') {
      escaped = true;
      continue;
    }
    if (c == 'H' || c == 'M' || c == 'h' || c == 's' || c == 't')
      return make_unexpected("`" + std::string(1, c) +
                             "` is a time letter (H h M s t); put \\ before it to show it as is");
    if (c == 'y' || c == 'm' || c == 'd') has_code = true;
  }
  if (!has_code)
    return make_unexpected(std::string("the date format shows no year (y), month (m) or day (d)"));
  escaped = false;
  for (std::size_t i = 0; i < p.size();) {
    const char c = p[i];
    if (escaped || c == '\\') {
      escaped = !escaped && c == '\\';
      ++i;
      continue;
    }
    if (c != 'y' && c != 'm' && c != 'd') {
      ++i;
      continue;
    }
    std::size_t j = i;
    while (j < p.size() && p[j] == c) ++j;
    const std::size_t run = j - i;
    const bool ok = c == 'y' ? (run == 2 || run == 4) : run <= 4;
    if (!ok) {
      const char* codes = c == 'y' ? "yy or yyyy" : c == 'm' ? "m, mm, mmm or mmmm" : "d, dd, ddd or dddd";
      return make_unexpected("`" + std::string(p.substr(i, run)) + "` is not a date code; use " + codes);
    }
    i = j;
  }
  return std::string(p);
}

const std::vector<DateLanguage>& date_languages() {
  static std::once_flag once;
  static std::vector<DateLanguage> table;
  std::call_once(once, [] {
    for (std::string_view code : kCodes) table.push_back(load_language(code));
  });
  return table;
}

const DateLanguage* find_date_language(std::string_view code) {
  for (const DateLanguage& l : date_languages()) {
    if (ascii_iequal(l.code, trim(code))) return &l;
  }
  return nullptr;
}

std::string format_date(const LocalDateTime& date, std::string_view pattern,
                        const DateLanguage& language) {
  // A day number of one or two digits makes months take their genitive form.
  bool day_number = false;
  for (std::size_t i = 0; i < pattern.size();) {
    if (pattern[i] == '\\') {
      i += 2;
      continue;
    }
    if (pattern[i] != 'd') {
      ++i;
      continue;
    }
    std::size_t j = i;
    while (j < pattern.size() && pattern[j] == 'd') ++j;
    if (j - i <= 2) day_number = true;
    i = j;
  }
  const std::size_t mi = (date.month - 1) % 12;
  std::string out;
  for (std::size_t i = 0; i < pattern.size();) {
    const char c = pattern[i];
    if (c == '\\') {
      if (i + 1 < pattern.size()) out += pattern[i + 1];
      i += 2;
      continue;
    }
    if (c != 'y' && c != 'm' && c != 'd') {
      out += c;
      ++i;
      continue;
    }
    std::size_t j = i;
    while (j < pattern.size() && pattern[j] == c) ++j;
    const std::size_t run = j - i;
    i = j;
    if (c == 'y') {
      char buf[16];
      std::snprintf(buf, sizeof buf, "%04lld", static_cast<long long>(std::clamp<std::int64_t>(date.year, 0, 9999)));
      out += run == 4 ? std::string(buf) : std::string(buf + 2);
    } else if (c == 'm') {
      if (run == 4) {
        out += day_number && !language.genitive_months[mi].empty() ? language.genitive_months[mi]
                                                                    : language.months[mi];
      } else if (run == 3) {
        out += language.short_months[mi];
      } else if (run == 2) {
        out += two(date.month);
      } else {
        out += std::to_string(date.month);
      }
    } else {
      if (run == 4) out += language.weekdays[date.weekday % 7];
      else if (run == 3) out += language.short_weekdays[date.weekday % 7];
      else if (run == 2) out += two(date.day);
      else out += std::to_string(date.day);
    }
  }
  return out;
}

Expected<std::string, std::string> format_today(const Engine& engine,
                                                std::optional<std::string_view> pattern,
                                                std::optional<std::string_view> language) {
  std::string chosen(pattern ? *pattern : engine.date_format() ? *engine.date_format() : kDefaultDateFormat);
  auto checked = parse_date_format(chosen);
  if (!checked) return make_unexpected(checked.error());
  const DateLanguage* lang = nullptr;
  if (language) lang = find_date_language(*language);
  else if (engine.date_language()) lang = find_date_language(*engine.date_language());
  if (!lang) lang = &date_languages().front();
  return format_date(now_local(engine), *checked, *lang);
}

std::vector<char32_t> unencodable_characters(std::string_view text) {
  std::vector<char32_t> out;
  for (std::size_t i = 0; i < text.size();) {
    // One character at a time: the first one the encoding lacks in the rest.
    const std::size_t start = i;
    const auto b = static_cast<unsigned char>(text[i]);
    std::size_t len = b < 0x80 ? 1 : b >= 0xf0 ? 4 : b >= 0xe0 ? 3 : b >= 0xc0 ? 2 : 1;
    len = std::min(len, text.size() - i);
    i += len;
    const auto c = fonts::first_non_win_ansi_character(text.substr(start, len));
    if (!c || *c == U'?') continue;
    if (std::find(out.begin(), out.end(), *c) == out.end()) out.push_back(*c);
  }
  return out;
}

Expected<std::string, std::string> fill_rado_date_text(const Engine& engine,
                                                       std::optional<std::string_view> pattern,
                                                       std::optional<std::string_view> language) {
  auto date = format_today(engine, pattern, language);
  if (!date) return date;
  const std::vector<char32_t> bad = unencodable_characters(*date);
  if (bad.empty()) return date;
  std::string chars;
  for (char32_t c : bad) {
    if (!chars.empty()) chars += ", ";
    chars += describe_character(c);
  }
  return make_unexpected("\"" + *date + "\" can't be written into the PDF yet: Duze & Dido text is "
                         "Western European only (" + chars + "); pick a numeric format such as "
                         "dd.mm.yyyy");
}

std::string dynamic_stamp_line(const Engine& engine, std::string_view author) {
  const LocalDateTime now = now_local(engine);
  const std::string_view who = trim(author);
  std::string line = who.empty() ? std::string() : "By " + std::string(who) + " ";
  line += "at " + twelve_hour(now) + ", " + format_date(now, "mmm d, yyyy", date_languages().front());
  return line;
}

std::string fill_stamp_line(const Engine& engine, std::string_view line_template,
                            std::string_view author) {
  const LocalDateTime now = now_local(engine);
  const std::string date = std::string(kEnglishShortMonths[(now.month - 1) % 12]) + " " +
                           two(now.day) + ", " + std::to_string(now.year);
  const std::string time = twelve_hour(now);
  const std::string_view who = trim(author);
  const std::string_view tmpl = trim(line_template);
  std::string out;
  for (std::size_t i = 0; i < tmpl.size();) {
    if (tmpl.substr(i, 6) == "{name}") {
      out += who;
      i += 6;
    } else if (tmpl.substr(i, 6) == "{date}") {
      out += date;
      i += 6;
    } else if (tmpl.substr(i, 6) == "{time}") {
      out += time;
      i += 6;
    } else {
      out += tmpl[i++];
    }
  }
  // At most 200 characters, cut at a character boundary.
  std::size_t count = 0;
  for (std::size_t i = 0; i < out.size(); ++i) {
    if ((static_cast<unsigned char>(out[i]) & 0xc0) == 0x80) continue;
    if (count++ == 200) {
      out.resize(i);
      break;
    }
  }
  return out;
}

Expected<std::string, std::string> date_text(const Engine& engine,
                                             std::optional<std::string_view> language) {
  return fill_rado_date_text(engine, std::nullopt, language);
}

Expected<void, std::string> find_date_locale(Engine& engine, std::optional<std::string_view> code) {
  return engine.set_date_language(code);
}

}  // namespace pdfdrell::engine
