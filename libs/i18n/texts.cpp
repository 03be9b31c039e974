#include "libs/i18n/texts.h"

#include <vector>

#include "libs/i18n/languages.h"

namespace pdfdrell::i18n {
namespace {

thread_local UiLanguageState t_language;

bool ascii_equal_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

}  // namespace

std::shared_ptr<const TranslationCatalog> process_catalog_handle() {
  static const std::shared_ptr<const TranslationCatalog> catalog = [] {
    std::vector<std::string_view> codes;
    for (const UiLanguage& language : ui_languages()) codes.push_back(language.code);
    return std::make_shared<const TranslationCatalog>(codes);
  }();
  return catalog;
}

const TranslationCatalog& process_catalog() {
  // The handle above is never released, so the reference stays valid.
  static const TranslationCatalog& catalog = *process_catalog_handle();
  return catalog;
}

const UiLanguageState& current_ui_language() { return t_language; }

void set_current_ui_language(UiLanguageState state) { t_language = std::move(state); }

const TranslationCatalog& current_catalog() {
  return t_language.catalog ? *t_language.catalog : process_catalog();
}

std::string_view current_language_code() {
  return current_catalog().language_code(t_language.language).value_or("en");
}

std::string_view tr(std::string_view english) {
  const TranslationCatalog& catalog = current_catalog();
  if (t_language.language == 1) return catalog.pseudo_localize(english);
  const TranslationKey key{{}, english};
  if (auto found = catalog.translate(t_language.language, std::span(&key, 1))) return *found;
  return english;
}

std::string tr_owned(std::string_view english) { return std::string(tr(english)); }

std::string_view tr_in_context(std::string_view context, std::string_view english) {
  const TranslationCatalog& catalog = current_catalog();
  if (t_language.language == 1) return catalog.pseudo_localize(english);
  const TranslationKey key{context, english};
  if (auto found = catalog.translate(t_language.language, std::span(&key, 1))) return *found;
  return english;
}

std::string tr_plural(std::uint64_t language, const TranslationCatalog* catalog, std::uint64_t n,
                      std::string_view singular, std::string_view plural) {
  const TranslationCatalog& use = catalog != nullptr ? *catalog : process_catalog();
  return use.translate_plural(language, n, singular, plural);
}

std::string tr_plural(std::uint64_t n, std::string_view singular, std::string_view plural) {
  return tr_plural(t_language.language, t_language.catalog.get(), n, singular, plural);
}

std::string fill_placeholders(std::string_view text, std::span<const Placeholder> values) {
  std::string out;
  out.reserve(text.size());
  std::size_t at = 0;
  while (at < text.size()) {
    const auto open = text.find('{', at);
    if (open == std::string_view::npos) break;
    out.append(text.substr(at, open - at));
    const auto close = text.find('}', open + 1);
    if (close == std::string_view::npos) {
      at = open;  // the unclosed rest is copied as written
      break;
    }
    const std::string_view key = text.substr(open + 1, close - open - 1);
    const Placeholder* found = nullptr;
    for (const Placeholder& value : values) {
      if (value.first == key) {
        found = &value;
        break;
      }
    }
    if (found != nullptr) {
      out.append(found->second);
    } else {
      out.append(text.substr(open, close - open + 1));
    }
    at = close + 1;
  }
  if (at < text.size()) out.append(text.substr(at));
  return out;
}

std::optional<std::string> normalize_language_code(std::string_view code,
                                                   const TranslationCatalog* catalog) {
  if (ascii_equal_ignoring_case(code, "auto")) return std::string("auto");
  const UiLanguage* row = nullptr;
  for (const UiLanguage& language : ui_languages()) {
    if (ascii_equal_ignoring_case(language.code, code)) row = &language;
  }
  if (row == nullptr) return std::nullopt;
  const TranslationCatalog& use = catalog != nullptr ? *catalog : current_catalog();
  const auto position = use.find_language(row->code);
  if (!position || *position == 1) return std::nullopt;
  if (*position != 0 && !use.is_listed(*position)) return std::nullopt;
  return std::string(*use.language_code(*position));
}

}  // namespace pdfdrell::i18n
