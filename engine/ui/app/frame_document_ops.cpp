#include "engine/ui/app/frame_document_ops.h"

#include <algorithm>
#include <limits>
#include <map>
#include <tuple>

#include "engine/engine/edit_op.h"
#include "engine/engine/features.h"
#include "engine/ui/app/app_state.h"
#include "engine/ui/app/small_helpers.h"
#include "libs/i18n/texts.h"

namespace pdfdrell::ui::app {

std::array<double, 2> camera_corner_to_pdf(std::array<double, 2> corner, const render::PageInfo& page) {
  const double w = std::max(0.001, static_cast<double>(page.width));
  const double h = std::max(0.001, static_cast<double>(page.height));
  double x = corner[0] / w, y = corner[1] / h;
  // Back from the view's rotation to the unrotated page, on the unit square.
  switch (((page.rotation % 360) + 360) % 360) {
    case 90: std::tie(x, y) = std::pair(y, 1 - x); break;
    case 180: std::tie(x, y) = std::pair(1 - x, 1 - y); break;
    case 270: std::tie(x, y) = std::pair(1 - y, x); break;
    default: break;
  }
  const auto& crop = page.crop_box;
  const double left = std::min(crop[0], crop[2]), right = std::max(crop[0], crop[2]);
  const double bottom = std::min(crop[1], crop[3]), top = std::max(crop[1], crop[3]);
  // The view's y axis points down, PDF space's up.
  return {left + x * (right - left), top - y * (top - bottom)};
}

bool camera_steps_on_top(const std::deque<engine::UndoEntry>& undo, std::uint8_t steps) {
  if (steps == 0 || undo.size() < steps) return false;
  for (std::uint8_t i = 0; i < steps; ++i) {
    const engine::UndoEntry& entry = undo[undo.size() - 1 - i];
    const std::string_view expected = i + 1 == steps ? kEnhanceLabel : kRotateLabel;
    if (entry.label.text != expected) return false;
  }
  return true;
}

std::optional<std::uint64_t> glyph_at_byte(const render::PageText& text, std::size_t byte) {
  // Walks the text as PageText::text_range writes it, separators included.
  std::size_t at = 0;
  for (std::uint64_t i = 0; i < text.glyphs.size(); ++i) {
    if (i != 0) {
      const bool same_line = i >= text.lines.size() || text.lines[i] == text.lines[i - 1];
      if (!same_line || (i < text.space_before.size() && text.space_before[i] != 0)) ++at;
    }
    const std::size_t end = at + text.glyphs[i].text.size();
    if (byte >= at && byte < end) return i;
    if (byte < at) return std::nullopt;  // a separator
    at = end;
  }
  return std::nullopt;
}

std::array<double, 2> page_text_point_to_pdf(std::array<double, 2> point, const render::PageInfo& page) {
  return camera_corner_to_pdf(point, page);
}

void AppState::copy_or_cut_pages(bool cut) {
  if (!commit_field_edit()) return;
  if (!active_tab_ || *active_tab_ >= tabs_.size()) return;
  const DocTab& tab = tabs_[*active_tab_];
  const engine::Session* session = engine_.find(tab.document_id);
  if (session == nullptr) return;
  std::vector<std::uint64_t> pages = tab.pages_to_act_on();
  std::sort(pages.begin(), pages.end());
  pages.erase(std::unique(pages.begin(), pages.end()), pages.end());
  std::erase_if(pages, [&](std::uint64_t p) { return p >= session->page_count(); });
  if (pages.empty()) return;
  if (cut && pages.size() >= session->page_count()) {
    show_notice("A document needs at least one page: copy instead");
    return;
  }
  const std::uint64_t id = tab.document_id;
  page_clipboard_ = PageClipboard{session->display_name(), pages, session->bytes(), id};
  if (cut && !apply_edit(id, engine::EditOp(engine::ops::DeletePages{pages}))) return;
  const std::string what =
      pages.size() == 1 ? std::string(i18n::tr("1 page"))
                        : i18n::fill_placeholders(i18n::tr("{n} pages"), {{"n", std::to_string(pages.size())}});
  const std::pair<std::string_view, std::string> values[] = {{"what", what}};
  show_notice_fmt(cut ? "Cut {what}" : "Copied {what}", values);
}

namespace {

std::string failed_text(std::string_view label, std::string_view error) {
  return i18n::fill_placeholders(i18n::tr("{label} failed: {e}"),
                                 {{"label", std::string(i18n::tr(label))}, {"e", std::string(error)}});
}

}  // namespace

void AppState::start_camera_enhancement(std::size_t index) {
  if (index >= tabs_.size() || !tabs_[index].camera_corners) return;
  DocTab& tab = tabs_[index];
  const engine::Session* session = engine_.find(tab.document_id);
  const panes::CameraCorners corners = *tab.camera_corners;
  if (session == nullptr || corners.page >= session->page_count()) return;
  const render::PageInfo& page = session->pages()[corners.page];
  std::array<engine::OpPoint, 4> points;
  std::array<std::array<double, 2>, 4> kept{};
  for (std::size_t i = 0; i < 4; ++i) {
    kept[i] = camera_corner_to_pdf(corners.corners[i], page);
    points[i] = engine::OpPoint{kept[i][0], kept[i][1]};
  }
  auto done = engine_.enhance_camera_pages(tab.document_id, corners.page, points, engine::CameraMode::Colour, 50);
  if (!done) {
    set_notice_string(failed_text(kEnhanceLabel, done.error().text()));
    return;
  }
  if (const engine::Session* s = engine_.find(tab.document_id)) tab.reload_pages(s->page_count());
  tab.camera_corners.reset();
  panes::CameraPreview preview;
  preview.points = kept;
  preview.page = corners.page;
  tab.camera_preview = preview;
}

void AppState::reapply_camera_enhancement(std::size_t index) {
  if (index >= tabs_.size() || !tabs_[index].camera_preview || !tabs_[index].camera_preview->open()) return;
  DocTab& tab = tabs_[index];
  panes::CameraPreview& preview = *tab.camera_preview;
  const std::uint64_t id = tab.document_id;
  const engine::Session* session = engine_.find(id);
  const auto keep_settings = [&] {
    preview.requested_mode = preview.applied_mode;
    preview.requested_level = preview.applied_level;
  };
  // Take back exactly the preview's own steps; anything on top of them
  // means the user changed the document meanwhile and it stays as it is.
  std::uint8_t undone = 0;
  bool matched = session != nullptr;
  for (std::uint8_t i = 0; matched && i < preview.steps; ++i) {
    session = engine_.find(id);
    const std::string_view expected = i + 1 == preview.steps ? kEnhanceLabel : kRotateLabel;
    if (session == nullptr || session->undo_stack().empty() ||
        session->undo_stack().back().label.text != expected || !engine_.undo(id)) {
      matched = false;
      break;
    }
    ++undone;
  }
  if (!matched) {
    for (std::uint8_t i = 0; i < undone; ++i) {
      if (!engine_.redo(id)) break;
    }
    keep_settings();
    return;
  }
  std::array<engine::OpPoint, 4> points;
  for (std::size_t i = 0; i < 4; ++i) points[i] = engine::OpPoint{preview.points[i][0], preview.points[i][1]};
  auto done = engine_.enhance_camera_pages(id, preview.page, points,
                                           static_cast<engine::CameraMode>(preview.requested_mode),
                                           preview.requested_level);
  std::optional<std::string> error;
  bool rotated = false;
  if (!done) {
    error = done.error().text();
  } else {
    const std::int64_t r = ((preview.rotation_sum % 360) + 360) % 360;
    if (r != 0) {
      auto turned = engine_.try_apply_batch(id, engine::EditOp(engine::ops::RotatePages{{preview.page}, r}));
      if (turned) {
        rotated = true;
      } else {
        error = turned.error().text();
      }
    }
  }
  if (const engine::Session* s = engine_.find(id)) tab.reload_pages(s->page_count());
  if (error) {
    keep_settings();
    set_notice_string(failed_text(kEnhanceLabel, *error));
    return;
  }
  preview.applied_mode = preview.requested_mode;
  preview.applied_level = preview.requested_level;
  preview.steps = rotated ? 2 : 1;
}

void AppState::replace_text_in_document(std::size_t index, bool all) {
  if (index >= tabs_.size() || !tabs_[index].find_replace) return;
  DocTab& tab = tabs_[index];
  const panes::FindReplaceState& state = *tab.find_replace;
  if (state.query.find_first_not_of(" \t\r\n\f\v") == std::string::npos) return;
  const engine::Session* session = engine_.find(tab.document_id);
  if (session == nullptr) return;
  const engine::ReplaceRequest request{state.query, state.replacement,
                                       (state.options & panes::kReplaceCaseSensitive) != 0,
                                       (state.options & panes::kReplaceWholeWords) != 0};
  std::vector<engine::PageIndex> pages;
  std::vector<std::uint64_t> expected;
  engine::ReplaceTarget target = engine::ReplaceEveryMatch{};
  if (all) {
    std::map<std::uint64_t, std::uint64_t> counts;
    for (const auto& [page, text] : tab.image_cache.page_texts) counts.emplace(page, 0);
    for (const panes::ReplaceMatch& match : state.matches) ++counts[match.page];
    for (std::uint64_t p = 0; p < session->page_count(); ++p) pages.push_back(p);
    // One expected count per page of the request, in its order; pages
    // never read count as unknown (0 matches expected is a real answer).
    bool any = false;
    for (std::uint64_t p = 0; p < session->page_count(); ++p) {
      const auto found = counts.find(p);
      expected.push_back(found == counts.end() ? std::numeric_limits<std::uint64_t>::max() : found->second);
      any = any || found != counts.end();
    }
    if (!any) expected.clear();
  } else {
    if (!state.results_shown || state.current >= state.matches.size()) return;
    const panes::ReplaceMatch& match = state.matches[state.current];
    const auto cached = tab.image_cache.page_texts.find(match.page);
    if (cached == tab.image_cache.page_texts.end() || !cached->second || match.end == 0 ||
        match.page >= session->page_count()) {
      return;
    }
    const auto first = glyph_at_byte(*cached->second, match.start);
    const auto last = glyph_at_byte(*cached->second, match.end - 1);
    if (!first || !last) return;
    const render::PageInfo& info = session->pages()[match.page];
    const auto centre = [&](std::uint64_t glyph) {
      const render::TextRect& b = cached->second->glyphs[glyph].bbox;
      const auto p = page_text_point_to_pdf({(b.x0 + b.x1) / 2.0, (b.y0 + b.y1) / 2.0}, info);
      return engine::OpPoint{p[0], p[1]};
    };
    pages.push_back(match.page);
    target = engine::ReplaceOneMatch{match.page, centre(*first), centre(*last)};
  }
  auto answer = engine_.replace_text(tab.document_id, pages, request, target, expected);
  if (!answer) {
    set_notice_string(failed_text("Replace", answer.error().text()));
    return;
  }
  if (answer->op && !apply_edit(tab.document_id, *answer->op)) return;
  if (auto text = replace_summary_text(*answer, all)) set_notice_string(std::move(*text));
}

void AppState::create_links_from_urls() {
  if (!active_tab_ || *active_tab_ >= tabs_.size()) return;
  const std::uint64_t id = tabs_[*active_tab_].document_id;
  if (engine_.find(id) == nullptr) return;
  const std::vector<engine::UnlinkedWebAddress> found = engine_.find_unlinked_web_addresses(id);
  if (found.empty()) {
    show_notice("No unlinked web addresses were found in the text");
    return;
  }
  engine::PageList pages;
  for (const auto& address : found) {
    if (std::find(pages.begin(), pages.end(), address.page) == pages.end()) pages.push_back(address.page);
  }
  if (!apply_edit(id, engine::EditOp(engine::ops::CreateWebLinks{pages, nullptr}))) return;
  if (found.size() == 1) {
    show_notice("Created 1 link");
  } else {
    const std::pair<std::string_view, std::string> values[] = {{"n", std::to_string(found.size())}};
    show_notice_fmt("Created {n} links", values);
  }
}

}  // namespace pdfdrell::ui::app
