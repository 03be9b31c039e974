#include "libs/i18n/catalog.h"


namespace pdfdrell::i18n {
namespace {

bool same_code(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

std::string replace_count(std::string_view text, std::uint64_t n) {
  const std::string digits = std::to_string(n);
  std::string out;
  out.reserve(text.size() + digits.size());
  std::size_t at = 0;
  for (;;) {
    const auto found = text.find("{n}", at);
    if (found == std::string_view::npos) break;
    out.append(text.substr(at, found - at));
    out += digits;
    at = found + 3;
  }
  out.append(text.substr(at));
  return out;
}

}  // namespace

std::size_t plural_form_index(std::string_view code, std::uint64_t n) {
  const auto is = [&](std::initializer_list<std::string_view> codes) {
    for (std::string_view c : codes) {
      if (same_code(code, c)) return true;
    }
    return false;
  };
  const std::uint64_t n10 = n % 10, n100 = n % 100;
  if (is({"ja", "zh-hans", "zh-hant", "ko", "th", "lo", "vi", "id"})) return 0;
  if (is({"fr", "pt-br", "hi"})) return n <= 1 ? 0 : 1;
  if (is({"ru", "uk"})) {
    if (n10 == 1 && n100 != 11) return 0;
    if (n10 >= 2 && n10 <= 4 && (n100 < 12 || n100 > 14)) return 1;
    return 2;
  }
  if (is({"pl"})) {
    if (n == 1) return 0;
    if (n10 >= 2 && n10 <= 4 && (n100 < 12 || n100 > 14)) return 1;
    return 2;
  }
  if (is({"cs"})) return n == 1 ? 0 : (n >= 2 && n <= 4 ? 1 : 2);
  if (is({"sl"})) return n100 == 1 ? 0 : n100 == 2 ? 1 : (n100 == 3 || n100 == 4) ? 2 : 3;
  if (is({"lt"})) {
    if (n100 >= 11 && n100 <= 19) return 2;
    if (n10 == 1) return 0;
    if (n10 >= 2) return 1;
    return 2;
  }
  if (is({"ar"})) {
    if (n <= 2) return static_cast<std::size_t>(n);
    if (n100 >= 3 && n100 <= 10) return 3;
    if (n100 >= 11) return 4;
    return 5;
  }
  return n == 1 ? 0 : 1;
}

TranslationCatalog::TranslationCatalog(std::span<const std::string_view> listed_codes) {
  for (std::string_view code : listed_codes) listed_codes_.emplace_back(code);
  auto en = std::make_unique<Language>();
  en->code = "en";
  en->listed = true;
  languages_.push_back(std::move(en));
  auto pseudo = std::make_unique<Language>();
  pseudo->code = "pseudo";
  languages_.push_back(std::move(pseudo));
}

std::size_t TranslationCatalog::add_language(std::string_view code,
                                             std::optional<std::string> fallback) {
  if (auto found = find_language(code)) return *found;
  auto language = std::make_unique<Language>();
  language->code = std::string(code);
  language->fallback = std::move(fallback);
  for (const std::string& listed : listed_codes_) {
    if (same_code(listed, code)) language->listed = true;
  }
  languages_.push_back(std::move(language));
  return languages_.size() - 1;
}

void TranslationCatalog::add_translation(std::size_t language, std::string_view context,
                                         std::string_view text, std::string translation) {
  if (language < 2 || language >= languages_.size()) return;
  languages_[language]->rows[{std::string(context), std::string(text)}] = std::move(translation);
}

void TranslationCatalog::add_plural_forms(std::size_t language, std::string_view singular,
                                          std::vector<std::string> forms) {
  if (language < 2 || language >= languages_.size()) return;
  languages_[language]->plurals[std::string(singular)] = std::move(forms);
}

std::optional<std::string_view> TranslationCatalog::language_code(std::size_t language) const {
  if (language >= languages_.size()) return std::nullopt;
  return languages_[language]->code;
}

std::optional<std::size_t> TranslationCatalog::find_language(std::string_view code) const {
  for (std::size_t i = 0; i < languages_.size(); ++i) {
    if (same_code(languages_[i]->code, code)) return i;
  }
  return std::nullopt;
}

bool TranslationCatalog::is_listed(std::size_t language) const {
  return language < languages_.size() && languages_[language]->listed;
}

const TranslationCatalog::Language* TranslationCatalog::language_at(std::size_t index) const {
  return index < languages_.size() ? languages_[index].get() : nullptr;
}

std::optional<std::string_view> TranslationCatalog::translate(
    std::size_t language, std::span<const TranslationKey> keys) const {
  const Language* current = language >= 2 ? language_at(language) : nullptr;
  // A chain of fallbacks is followed at most once around the list, so a
  // cycle in the catalogue's data cannot hang the lookup.
  for (std::size_t hops = 0; current != nullptr && hops < languages_.size(); ++hops) {
    for (const TranslationKey& key : keys) {
      const auto row = current->rows.find(RowView(key.context, key.text));
      if (row != current->rows.end()) return std::string_view(row->second);
    }
    if (!current->fallback) break;
    const auto next = find_language(*current->fallback);
    current = next && *next >= 2 ? language_at(*next) : nullptr;
  }
  return std::nullopt;
}

std::string_view TranslationCatalog::pseudo_localize(std::string_view text) const {
  std::string wrapped;
  wrapped.reserve(text.size() + 8);
  std::size_t at = 0;
  for (;;) {
    const auto end = text.find('\n', at);
    wrapped += '[';
    wrapped.append(text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at));
    wrapped += ']';
    if (end == std::string_view::npos) break;
    wrapped += '\n';
    at = end + 1;
  }
  std::lock_guard lock(interned_mutex_);
  const auto [it, inserted] = interned_.insert(std::move(wrapped));
  return *it;
}

std::string TranslationCatalog::translate_plural(std::size_t language, std::uint64_t n,
                                                 std::string_view singular,
                                                 std::string_view plural) const {
  const Language* current = language >= 2 ? language_at(language) : nullptr;
  for (std::size_t hops = 0; current != nullptr && hops < languages_.size(); ++hops) {
    const auto forms = current->plurals.find(singular);
    if (forms != current->plurals.end()) {
      const std::size_t index = plural_form_index(current->code, n);
      if (index < forms->second.size()) return replace_count(forms->second[index], n);
    }
    if (!current->fallback) break;
    const auto next = find_language(*current->fallback);
    current = next && *next >= 2 ? language_at(*next) : nullptr;
  }
  return replace_count(n == 1 ? singular : plural, n);
}

}  // namespace pdfdrell::i18n
