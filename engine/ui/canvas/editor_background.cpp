#include "engine/ui/canvas/editor_background.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

#include "engine/ui/panes/doc_tab.h"

namespace pdfdrell::ui::canvas {
namespace {

std::optional<EditTarget> editing_target(const panes::DocTab& tab) {
  if (tab.text_line_editor) {
    return EditTarget{tab.document_id, tab.text_line_editor->page, EditTargetKind::Paragraph,
                      tab.text_line_editor->paragraph};
  }
  if (tab.added_text_editor) {
    return EditTarget{tab.document_id, tab.added_text_editor->page, EditTargetKind::AddedText,
                      tab.added_text_editor->item};
  }
  return std::nullopt;
}

void drop(EditorBackground& b) {
  b.pool.reset();
  b.texture.reset();
  b.requested.reset();
  b.received.reset();
  b.paragraph_rect.reset();
  b.paragraph_input.reset();
  b.committed_text.reset();
  b.overlay.reset();
}

}  // namespace

std::uint64_t preview_render_key(double scale) {
  const double key = scale * 1000;
  if (!(key > 0)) return 0;
  if (key >= 18446744073709551615.0) return std::numeric_limits<std::uint64_t>::max();
  return static_cast<std::uint64_t>(key);
}

double preview_scale(float page_width, float page_height, std::uint32_t max_texture_side, double cap,
                     double render_scale) {
  const double height = std::isnan(page_height) ? page_width : page_height;
  const double side = std::max(std::max(static_cast<double>(page_width), height), 1.0);
  const double limit = max_texture_side > 0 ? std::min<double>(max_texture_side, cap) : cap;
  const double b = limit / side;
  if (std::isnan(b)) return render_scale;
  return std::min(b, render_scale);
}

void prepare_editor_background(toolkit::Context& context, panes::DocTab& tab, const engine::Session& session,
                               double render_scale, std::string_view style_changes) {
  EditorBackground& background = tab.editor_background;
  background.reserved_slot.reset();
  const std::optional<EditTarget> target = editing_target(tab);
  if (!target && background.overlay) return;  // the committed text stays up until the page is drawn again

  if (target != background.target) {
    drop(background);
    background.target = target;
    if (target) {
      auto source = target->kind == EditTargetKind::Paragraph
                        ? session.source_without_paragraph(target->page, target->index)
                        : session.source_without_added_item(target->page, target->index);
      if (source) background.pool = render::RenderPool::for_preview(*source);
    }
  }

  if (target && target->kind == EditTargetKind::Paragraph && tab.text_line_editor) {
    std::pair<std::string, std::string> input{tab.text_line_editor->text, std::string(style_changes)};
    if (background.paragraph_input != input) {
      background.paragraph_rect.reset();
      if (const auto& edit = tab.text_line_editor->paragraph_edit) {
        auto box = session.measure_paragraph_draft(target->page, target->index, input.first, *edit);
        if (box && box->draft) background.paragraph_rect = *box->draft;
      }
      background.paragraph_input = std::move(input);
    }
  }

  if (!background.pool || !background.target || background.target->page >= session.page_count()) return;
  const render::PageInfo& page = session.pages()[background.target->page];
  const double scale = preview_scale(page.width, page.height, context.max_texture_side(), 4096, render_scale);
  const std::uint64_t key = preview_render_key(scale);
  if (background.requested != key) {
    render::RenderRequest request;
    request.page = background.target->page;
    request.render_options = key;
    request.scale = static_cast<float>(scale);
    request.kind = render::RenderKind::Image;
    background.pool->submit({request});
    background.requested = key;
  }
  if (auto result = background.pool->poll()) {
    if (result->error) {
      background.pool.reset();
      background.texture.reset();
      return;
    }
    if (result->request.render_options == key) {
      if (auto texture = context.load_texture(std::string(kEditorBackgroundTexture), result->width, result->height,
                                              result->pixels)) {
        background.texture = std::move(*texture);
        background.received = key;
      }
    }
  }
  if (background.received != key) context.request_repaint_after(std::chrono::milliseconds(16));
}

void editor_background_after_edit(panes::DocTab& tab, bool text_edit_of_target) {
  EditorBackground& background = tab.editor_background;
  if (text_edit_of_target && background.texture && background.target &&
      background.target->kind == EditTargetKind::Paragraph) {
    background.pool.reset();
    if (tab.last_text_edit) {
      PendingTextOverlay overlay;
      overlay.page = background.target->page;
      overlay.text = tab.last_text_edit->text;
      background.committed_text = tab.last_text_edit->text;
      background.overlay = std::move(overlay);
    }
    return;
  }
  drop(background);
  background.target.reset();
}

}  // namespace pdfdrell::ui::canvas
