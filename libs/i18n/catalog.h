// The translation catalogue: the languages the UI can show, their translated
// rows with fallback chains, plural forms and the pseudo-locale used to find
// texts that never pass through the lookup.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pdfdrell::i18n {

// One lookup key: a context (empty for ordinary texts) and the English text.
struct TranslationKey {
  std::string_view context;
  std::string_view text;
};

// The context under which plural forms are kept.
inline constexpr std::string_view kPluralContext = "plural";

class TranslationCatalog {
 public:
  // Position 0 is the source language "en", position 1 the pseudo-locale
  // "pseudo". A language added later is listed when its code is one of
  // `listed_codes` (compared without regard to ASCII case).
  explicit TranslationCatalog(std::span<const std::string_view> listed_codes);
  TranslationCatalog(const TranslationCatalog&) = delete;
  TranslationCatalog& operator=(const TranslationCatalog&) = delete;

  // Adds a language (or finds it) and answers its position. A fallback names
  // a language looked at when a row is missing; "en" needs no row.
  std::size_t add_language(std::string_view code, std::optional<std::string> fallback = {});
  void add_translation(std::size_t language, std::string_view context, std::string_view text,
                       std::string translation);
  // The forms of a plural pair, in the order of the language's plural rule,
  // kept under the English singular.
  void add_plural_forms(std::size_t language, std::string_view singular,
                        std::vector<std::string> forms);

  std::size_t language_count() const { return languages_.size(); }
  // None past the end of the list.
  std::optional<std::string_view> language_code(std::size_t language) const;
  std::optional<std::size_t> find_language(std::string_view code) const;  // ASCII case ignored
  bool is_listed(std::size_t language) const;

  // The first translation of the keys, in the language and then along its
  // fallbacks; none for the source language, the pseudo-locale or an index
  // past the end.
  std::optional<std::string_view> translate(std::size_t language,
                                            std::span<const TranslationKey> keys) const;
  // Every line wrapped in brackets; the copy lives as long as the catalogue.
  std::string_view pseudo_localize(std::string_view text) const;
  // The form for n, with "{n}" replaced by n in decimal digits.
  std::string translate_plural(std::size_t language, std::uint64_t n, std::string_view singular,
                               std::string_view plural) const;

 private:
  using RowView = std::pair<std::string_view, std::string_view>;
  // Lets a lookup use views, so that a lookup allocates nothing.
  struct RowLess {
    using is_transparent = void;
    static RowView view(const std::pair<std::string, std::string>& row) { return {row.first, row.second}; }
    static RowView view(const RowView& row) { return row; }
    template <class A, class B>
    bool operator()(const A& a, const B& b) const { return view(a) < view(b); }
  };
  struct Language {
    std::string code;
    std::optional<std::string> fallback;
    bool listed = false;
    std::map<std::pair<std::string, std::string>, std::string, RowLess> rows;
    std::map<std::string, std::vector<std::string>, std::less<>> plurals;
  };
  const Language* language_at(std::size_t index) const;

  std::vector<std::string> listed_codes_;
  std::vector<std::unique_ptr<Language>> languages_;
  mutable std::mutex interned_mutex_;  // guards interned_
  mutable std::set<std::string, std::less<>> interned_;
};

// The position of n's form among a language's plural forms (by its code).
std::size_t plural_form_index(std::string_view language_code, std::uint64_t n);

}  // namespace pdfdrell::i18n
