// The UI's way to its texts: every text shown is written in English, looked
// up with tr when it is shown, and then filled from (key, value) pairs, so
// that a translator can move the placeholders.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "libs/i18n/catalog.h"

namespace pdfdrell::i18n {

// The catalogue of the process, built once on first use from the UI's
// languages and never replaced.
const TranslationCatalog& process_catalog();
std::shared_ptr<const TranslationCatalog> process_catalog_handle();

// The current UI language of this thread: a position in the catalogue's
// language list (0 "en", 1 the pseudo-locale) and the catalogue to use
// (none: the process catalogue). Only the UI thread sets it, once a frame;
// other threads keep the unset pair and read English.
struct UiLanguageState {
  std::uint64_t language = 0;
  std::shared_ptr<const TranslationCatalog> catalog;
};
const UiLanguageState& current_ui_language();
void set_current_ui_language(UiLanguageState state);
// The catalogue of the current pair.
const TranslationCatalog& current_catalog();
// The code of the current language; an index past the end counts as "en".
std::string_view current_language_code();

// The translation of an English text in the current language, or the text
// itself. The view lives as long as the catalogue.
std::string_view tr(std::string_view english);
std::string tr_owned(std::string_view english);
// The same for a text kept under a context ("key" for key names), so that a
// text used in two senses can be translated twice.
std::string_view tr_in_context(std::string_view context, std::string_view english);
// The form for n, with "{n}" replaced by its decimal digits.
std::string tr_plural(std::uint64_t language, const TranslationCatalog* catalog, std::uint64_t n,
                      std::string_view singular, std::string_view plural);
// The same with the current UI language of the thread.
std::string tr_plural(std::uint64_t n, std::string_view singular, std::string_view plural);

using Placeholder = std::pair<std::string_view, std::string_view>;
// Fills each "{key}" of the template from the first pair with that key, in one
// pass from left to right: a filled value is not searched again, an unknown
// key and an unclosed brace stay as written.
std::string fill_placeholders(std::string_view text, std::span<const Placeholder> values);
inline std::string fill_placeholders(std::string_view text, std::initializer_list<Placeholder> values) {
  return fill_placeholders(text, std::span<const Placeholder>(values.begin(), values.size()));
}

// The spelling the preferences store for a language the user or a script
// wrote: "auto", or the catalogue's code of a listed UI language. None for
// anything else, the pseudo-locale among them.
std::optional<std::string> normalize_language_code(std::string_view code,
                                                   const TranslationCatalog* catalog = nullptr);

}  // namespace pdfdrell::i18n
