// The engine's signature labels follow the UI language.
#include "engine/ui/app/app_state.h"
#include "libs/i18n/texts.h"

namespace pdfdrell::ui::app {

void AppState::set_ui_language(std::uint64_t language,
                               std::shared_ptr<const i18n::TranslationCatalog> catalog) {
  const i18n::TranslationCatalog& use = catalog ? *catalog : i18n::process_catalog();
  const std::string code(use.language_code(language).value_or("en"));
  if (last_ui_language_ && *last_ui_language_ == code) return;
  last_ui_language_ = code;
  static constexpr std::string_view kEnglish[3] = {"Signature valid", "Validity unknown", "Signature invalid"};
  std::string labels[3];
  bool all_found = true;
  for (std::size_t i = 0; i < 3; ++i) {
    if (language == 1) {
      labels[i] = std::string(use.pseudo_localize(kEnglish[i]));
      continue;
    }
    const i18n::TranslationKey key{{}, kEnglish[i]};
    const auto found = use.translate(language, std::span(&key, 1));
    if (!found) all_found = false;
    labels[i] = std::string(found.value_or(kEnglish[i]));
  }
  // Labels are never mixed between two languages.
  if (!all_found) {
    for (std::size_t i = 0; i < 3; ++i) labels[i] = std::string(kEnglish[i]);
  }
  if (engine_.set_signature_labels(labels[0], labels[1], labels[2])) {
    // Pages drawn with the old labels are drawn again once the tabs keep
    // signature marks on their page images.
    ++signature_label_generation_;
  }
}

}  // namespace pdfdrell::ui::app
