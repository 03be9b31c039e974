#include "engine/ui/canvas/view_preferences.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <vector>

#include "libs/i18n/texts.h"

namespace pdfdrell::ui::canvas {
namespace {

constexpr float kLabelSize = 13;
constexpr double kMinPercent = 8;
constexpr double kMaxPercent = 6400;

char fold(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

void settings_row_label(RowWidgets& ui, SettingsSearch& search, const SettingsRowColours& colours,
                        std::string_view label) {
  const std::uint64_t found = settings_search_matches(label, search.text);
  search.matches += found;
  const bool scroll = found > 0 && search.scroll_to_first_match && !search.scrolled;
  if (scroll) search.scrolled = true;
  ui.settings_label(label, kLabelSize, colours.label, search.text, scroll);
}

// The option group of a row; the value picked, if any.
std::optional<std::size_t> settings_options(RowWidgets& ui, SettingsSearch& search,
                                            const SettingsRowColours& colours,
                                            std::span<const OptionItem> options, std::size_t current) {
  std::uint64_t found = 0;
  for (const OptionItem& option : options) found += settings_search_matches(option.label, search.text);
  search.matches += found;
  const bool scroll = found > 0 && search.scroll_to_first_match && !search.scrolled;
  if (scroll) search.scrolled = true;
  const GroupFrame frame{1, colours.outline, colours.fill, 2};
  return ui.option_group(options, current, frame, scroll);
}

}  // namespace

std::uint64_t settings_search_matches(std::string_view text, std::string_view query) {
  if (query.empty() || query.size() > text.size()) return 0;
  std::uint64_t count = 0;
  std::size_t at = 0;
  while (at + query.size() <= text.size()) {
    bool same = true;
    for (std::size_t i = 0; i < query.size() && same; ++i) same = fold(text[at + i]) == fold(query[i]);
    if (same) {
      ++count;
      at += query.size();
    } else {
      ++at;
    }
  }
  return count;
}

void draw_default_zoom_row(RowWidgets& ui, SettingsSearch& search, const SettingsRowColours& colours,
                           DefaultZoomSetting& zoom) {
  settings_row_label(ui, search, colours, i18n::tr("Default zoom"));
  const OptionItem options[] = {
      {i18n::tr_owned("Fit to width"), 0},
      {i18n::tr_owned("Zoom to page level"), 1},
      {i18n::tr_owned("Custom"), 3},
  };
  if (const auto picked = settings_options(ui, search, colours, options, zoom.mode)) {
    zoom.mode = static_cast<std::uint8_t>(*picked);
    zoom.view_defaults_changed = true;
  }
  const double shown = std::clamp(static_cast<double>(zoom.custom_zoom) * 100, kMinPercent, kMaxPercent);
  if (const auto typed = ui.drag_value(std::isfinite(shown) ? shown : 100, kMinPercent, kMaxPercent, 1, "%")) {
    if (std::isfinite(*typed)) {
      zoom.mode = 3;
      zoom.custom_zoom = static_cast<float>(std::clamp(*typed, kMinPercent, kMaxPercent) / 100);
      zoom.custom_zoom_changed = true;
    }
  }
}

void draw_units_row(RowWidgets& ui, SettingsSearch& search, const SettingsRowColours& colours,
                    std::uint8_t& unit) {
  settings_row_label(ui, search, colours, i18n::tr("Units"));
  // Unit symbols are the same in every language.
  const OptionItem options[] = {{"in", 0}, {"mm", 1}, {"cm", 2}, {"pt", 3}};
  if (const auto picked = settings_options(ui, search, colours, options, unit)) {
    unit = static_cast<std::uint8_t>(*picked);
  }
}

}  // namespace pdfdrell::ui::canvas
