#include "engine/ui/canvas/comment_composer.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/canvas/detail/editors.h"
#include "engine/ui/canvas/text_box_placement.h"
#include "engine/ui/panes/doc_tab.h"
#include "engine/ui/toolkit/overlays.h"
#include "libs/i18n/texts.h"

namespace pdfdrell::ui::canvas {
namespace {

const render::CommentRecord* find_comment(std::span<const render::CommentRecord> comments, std::uint64_t page,
                                          std::uint64_t id) {
  for (const render::CommentRecord& c : comments) {
    if (c.page == page && c.index == id) return &c;
  }
  return nullptr;
}

bool inside(const SurfaceRect& r, const std::array<float, 2>& p) {
  return p[0] >= r.x0 && p[0] <= r.x1 && p[1] >= r.y0 && p[1] <= r.y1;
}

bool overlaps(const SurfaceRect& a, const SurfaceRect& b) {
  return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}

}  // namespace

std::string_view composer_title(ComposerKind kind) {
  switch (kind) {
    case ComposerKind::StickyNote: return "Sticky note";
    case ComposerKind::SelectionComment: return "Add comment";
    case ComposerKind::TextBox: return "Text box";
    case ComposerKind::Callout: return "Callout";
    case ComposerKind::InsertedText: return "Inserted text";
    case ComposerKind::ReplacementText: return "Replacement text";
    case ComposerKind::EditComment: return "Edit comment";
  }
  return "Sticky note";
}

std::string_view composer_placeholder(ComposerKind kind) {
  switch (kind) {
    case ComposerKind::TextBox:
    case ComposerKind::Callout: return "Type text";
    case ComposerKind::InsertedText: return "Text to insert";
    case ComposerKind::ReplacementText: return "Replacement text";
    default: return "Add a comment";
  }
}

engine::OpRect caret_rect(engine::OpPoint anchor, double h) {
  return {anchor.x - h / 2, anchor.y - h, anchor.x + h / 2, anchor.y};
}

engine::OpRect comment_display_rect(const render::CommentRecord& comment, int page_rotation) {
  const auto& c = comment.rect;
  engine::OpRect r{std::min(c[0], c[2]), std::min(c[1], c[3]), std::max(c[0], c[2]), std::max(c[1], c[3])};
  if (!comment.no_rotate || (page_rotation != 90 && page_rotation != 180 && page_rotation != 270)) return r;
  // Turned about the top-left corner (x0, y1).
  const double w = r.x1 - r.x0, h = r.y1 - r.y0;
  const double x = r.x0, y = r.y1;
  switch (page_rotation) {
    case 90: return {x, y, x + h, y + w};
    case 180: return {x - w, y, x, y + h};
    default: return {x - h, y - w, x, y};
  }
}

std::optional<std::array<float, 2>> composer_position(const panes::DocTab& tab,
                                                      const PageInputContext& page_context,
                                                      const CommentComposer& composer) {
  const PlacedPage* placed = visible_page(tab, composer.page);
  if (placed == nullptr || composer.page >= page_context.pages.size()) return std::nullopt;
  const auto point = page_to_screen_point(tab, page_context.pages, composer.page, composer.anchor);
  if (point && inside(tab.view_rect, *point)) return point;
  if (composer.kind != ComposerKind::EditComment || !point) return std::nullopt;
  const render::CommentRecord* comment = find_comment(page_context.comments, composer.page, composer.comment_id);
  if (comment == nullptr) return std::nullopt;
  const engine::OpRect r = comment_display_rect(*comment, page_context.pages[composer.page].rotation);
  const SurfaceRect shown = map_page_rect(placed->placement, page_context.pages, composer.page,
                                          static_cast<float>(r.x0), static_cast<float>(r.y0),
                                          static_cast<float>(r.x1), static_cast<float>(r.y1));
  if (!overlaps(shown, tab.view_rect)) return std::nullopt;
  return std::array<float, 2>{std::clamp((*point)[0], tab.view_rect.x0, tab.view_rect.x1),
                              std::clamp((*point)[1], tab.view_rect.y0, tab.view_rect.y1)};
}

std::optional<engine::EditOp> post_composer(panes::DocTab& tab, const PageInputContext& page_context,
                                            const CommentComposer& composer) {
  EditorServices& services = page_context.editor_services();
  CommentGeometry geometry;
  std::optional<engine::EditOp> op;
  switch (composer.kind) {
    case ComposerKind::StickyNote:
      geometry.point = composer.anchor;
      op = services.add_comment(composer.page, composer.kind, geometry, composer.text);
      break;
    case ComposerKind::SelectionComment:
      geometry.quads = composer.quads;
      op = services.add_comment(composer.page, composer.kind, geometry, composer.text);
      break;
    case ComposerKind::TextBox: {
      const double size = page_context.text_box_font_size.value_or(12);
      const double line = page_context.text_box_line_width.value_or(1);
      if (composer.page < page_context.pages.size() && composer.rect_drawn) {
        geometry.rect = grow_text_box_to_fit(page_context.pages[composer.page], composer.anchor,
                                             composer.rect_width, composer.rect_height, composer.text, size, line);
      } else {
        const int rotation = composer.page < page_context.pages.size() ? page_context.pages[composer.page].rotation : 0;
        geometry.rect = text_box_at_point(composer.anchor.x, composer.anchor.y, composer.text, size, rotation, 40);
      }
      geometry.font_size = size;
      op = services.add_comment(composer.page, composer.kind, geometry, composer.text);
      break;
    }
    case ComposerKind::Callout: {
      const double size = page_context.callout_font_size.value_or(10);
      geometry.rect = text_box_at_point(composer.anchor.x, composer.anchor.y, composer.text, size, 0, 40);
      geometry.font_size = size;
      geometry.arrow = composer.arrow;
      op = services.add_comment(composer.page, composer.kind, geometry, composer.text);
      break;
    }
    case ComposerKind::InsertedText:
      geometry.rect = caret_rect(composer.anchor, composer.line_height);
      op = services.add_comment(composer.page, composer.kind, geometry, composer.text);
      break;
    case ComposerKind::ReplacementText: {
      auto selection = std::exchange(tab.pending_replace_selection, std::nullopt);
      if (!selection) return std::nullopt;
      op = services.replace_text(*selection, composer.text, page_context.author);
      break;
    }
    case ComposerKind::EditComment:
      if (find_comment(page_context.comments, composer.page, composer.comment_id) == nullptr) return std::nullopt;
      return engine::EditOp(engine::ops::EditComment{composer.text, {composer.page, composer.comment_id}});
  }
  tab.comment_added = true;
  return op;
}

namespace detail {

void show_comment_composer(toolkit::Context& context, panes::DocTab& tab, const PageInputContext& page_context) {
  if (!tab.composer) return;
  CommentComposer& composer = *tab.composer;
  const auto position = composer_position(tab, page_context, composer);
  if (!position) {
    composer.focus_request = true;
    return;
  }
  toolkit::FloatingAreaOptions options;
  const std::string id = overlay_id("comment-composer", tab.uid);
  options.id = id;
  options.x = (*position)[0] + 12;
  options.y = (*position)[1];
  options.keep_inside = paint_rect(tab.view_rect);
  options.frame = popup_frame(page_context.palette, 12, 8);
  bool cancel = false, post = false;
  toolkit::show_floating_area(options, [&] {
    toolkit::label(i18n::tr(composer_title(composer.kind)));
    toolkit::TextFieldOptions field;
    const std::string field_id = overlay_id("comment-composer-text", tab.uid);
    field.id = field_id;
    field.width = 260;
    field.rows = 3;
    field.hint = i18n::tr(composer_placeholder(composer.kind));
    field.request_focus = std::exchange(composer.focus_request, false);
    const toolkit::TextFieldResponse typed = toolkit::text_field(field, composer.text);
    toolkit::FrameInput& input = context.input();
    if (typed.has_focus && !input.modifiers.alt && !input.modifiers.shift &&
        input.consume({false, false, false, false, true}, toolkit::Key::Enter)) {
      post = true;
    }
    if (toolkit::text_button(overlay_id("composer-post", tab.uid), i18n::tr("Post"))) post = true;
    if (toolkit::text_button(overlay_id("composer-cancel", tab.uid), i18n::tr("Cancel"))) cancel = true;
    if (!page_context.keyboard_taken && input.consume({}, toolkit::Key::Escape)) cancel = true;
  });
  if (cancel) {
    tab.composer.reset();
    return;
  }
  if (!post) return;
  const CommentComposer posted = std::move(*std::exchange(tab.composer, std::nullopt));
  if (auto op = post_composer(tab, page_context, posted)) tab.pending_edit = std::move(*op);
}

}  // namespace detail
}  // namespace pdfdrell::ui::canvas
