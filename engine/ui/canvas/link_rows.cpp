#include "engine/ui/canvas/link_rows.h"

#include "libs/i18n/texts.h"

namespace pdfdrell::ui::canvas {
namespace {

constexpr float kIndent = 24;
constexpr float kUrlWidth = 360;

}  // namespace

std::vector<LinkZoomChoice> link_zoom_choices() {
  using Kind = InitialZoom::Kind;
  return {{Kind::FitPage, 0},  {Kind::FitWidth, 0},   {Kind::FitHeight, 0}, {Kind::FitVisible, 0},
          {Kind::Percent, 100}, {Kind::Inherit, 0},   {Kind::Percent, 50},  {Kind::Percent, 75},
          {Kind::Percent, 125}, {Kind::Percent, 150}, {Kind::Percent, 200}, {Kind::Percent, 400}};
}

std::string zoom_choice_name(const LinkZoomChoice& choice) { return initial_zoom_label(choice); }

void draw_link_zoom_row(RowWidgets& ui, std::string_view row_id, LinkZoomChoice& choice) {
  ui.add_space(kIndent);
  ui.label(i18n::tr("Zoom"));
  const std::vector<LinkZoomChoice> choices = link_zoom_choices();
  std::vector<std::string> names;
  names.reserve(choices.size());
  for (const LinkZoomChoice& c : choices) names.push_back(zoom_choice_name(c));
  const std::string id = std::string(row_id) + "/zoom";
  if (const auto picked = ui.combo(id, zoom_choice_name(choice), names); picked && *picked < choices.size()) {
    choice = choices[*picked];
  }
}

void draw_link_url_row(RowWidgets& ui, std::string& url) {
  ui.add_space(kIndent);
  ui.text_field(url, kUrlWidth, kLinkUrlHint, i18n::tr("Link URL"));
}

}  // namespace pdfdrell::ui::canvas
