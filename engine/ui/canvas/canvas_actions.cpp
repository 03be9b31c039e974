#include "engine/ui/canvas/canvas_actions.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/ui/panes/doc_tab.h"

namespace pdfdrell::ui::canvas {
namespace {

// The smaller and larger of two values, passing over a NaN where the other
// is a number.
double lesser(double a, double b) { return std::isnan(a) ? b : std::isnan(b) ? a : std::min(a, b); }
double greater(double a, double b) { return std::isnan(a) ? b : std::isnan(b) ? a : std::max(a, b); }

template <typename T>
std::optional<T> take(std::optional<T>& slot) {
  return std::exchange(slot, std::nullopt);
}

}  // namespace

std::array<double, 8> image_redaction_quad(const std::array<double, 4>& r) {
  const double x0 = lesser(r[0], r[2]), x1 = greater(r[0], r[2]);
  const double y0 = lesser(r[1], r[3]), y1 = greater(r[1], r[3]);
  return {x0, y1, x1, y1, x0, y0, x1, y0};
}

std::string saved_image_name(std::uint64_t page, std::uint64_t image, std::string_view extension) {
  return "Image page " + std::to_string(page + 1) + " #" + std::to_string(image + 1) + "." +
         std::string(extension);
}

void run_image_action(panes::DocTab& tab, const ImageAction& a, CanvasActionHost& host) {
  switch (a.kind) {
    case ImageActionKind::ReplaceImage: host.replace_image(a); break;
    case ImageActionKind::SaveImage: host.save_image(a); break;
    case ImageActionKind::CopyImage: host.copy_image(a.page, a.image); break;
    case ImageActionKind::CopyOriginalImage: host.copy_original_image(a.page, a.image); break;
    case ImageActionKind::CutImage: host.cut_image(a.page, a.image); break;
    case ImageActionKind::RedactImage:
      if (const auto bounds = host.image_bounds(a.page, a.image)) {
        if (host.apply_redaction_mark(a.page, image_redaction_quad(*bounds))) {
          host.show_catalog_notice(kImageMarkedForRedaction);
        }
      }
      break;
    case ImageActionKind::LinkImage:
      if (const auto bounds = host.image_bounds(a.page, a.image)) host.open_link_dialog(a.page, *bounds, std::nullopt);
      break;
    case ImageActionKind::RecognizePage: host.open_recognition_dialog(a.page + 1, a.page + 1); break;
    case ImageActionKind::PasteImage: host.paste_image(a.page, a.point); break;
    case ImageActionKind::DrawFreehand: host.set_comment_tool_ink(); break;
    case ImageActionKind::CommentOnImage: {
      const auto bounds = host.image_bounds(a.page, a.image);
      if (!bounds) break;
      const PagePosition centre{a.page, ((*bounds)[0] + (*bounds)[2]) / 2, ((*bounds)[1] + (*bounds)[3]) / 2};
      tab.context_image_point = centre;
      host.open_sticky_note_composer(centre);
      break;
    }
  }
}

void run_page_action(panes::DocTab& tab, const PageAction& a, CanvasActionHost& host) {
  const PagePosition at{a.page, a.point[0], a.point[1]};
  switch (a.kind) {
    case PageActionKind::RotateViewLeft:
    case PageActionKind::RotateViewRight:
      tab.rotation = static_cast<std::uint16_t>(
          (tab.rotation % 360 + (a.kind == PageActionKind::RotateViewLeft ? 270 : 90)) % 360);
      // The current page stays in view after the turn.
      tab.pending_page_reveal = PageReveal{tab.current_page, 0};
      tab.pending_scroll_offset.reset();
      tab.pending_page_point.reset();
      tab.pending_point_scroll.reset();
      tab.layout_dirty = true;
      break;
    case PageActionKind::Print: host.open_print_dialog(); break;
    case PageActionKind::SelectTool: host.set_canvas_tool(kToolSelect); break;
    case PageActionKind::HandTool: host.set_canvas_tool(kToolHand); break;
    case PageActionKind::MarqueeZoom: host.set_canvas_tool(kToolMarqueeZoom); break;
    case PageActionKind::SnapshotTool: host.set_canvas_tool(kToolSnapshot); break;
    case PageActionKind::EditTextTool: host.set_canvas_tool(kToolEditText); break;
    case PageActionKind::AddTextTool: host.set_canvas_tool(kToolAddText); break;
    case PageActionKind::Copy:
      if (const auto image = host.selected_image()) {
        host.copy_image(image->first, image->second);
      } else if (tab.all_text_selected || tab.text_selection) {
        host.execute_command("edit.copy");
      } else if (tab.context_image_point) {
        if (const auto image = host.image_at_point(*tab.context_image_point)) {
          host.copy_image(tab.context_image_point->page, *image);
        }
      }
      break;
    case PageActionKind::PasteImageAt: host.paste_image(a.page, a.point); break;
    case PageActionKind::PasteCommentsAt: host.paste_comments(at); break;
    case PageActionKind::CommentAt: host.open_sticky_note_composer(at); break;
    case PageActionKind::AddBookmark: host.add_bookmark_for_current_page(); break;
    case PageActionKind::AddImage: host.add_image_from_file(a.page); break;
    case PageActionKind::DeletePage: tab.pending_edit = engine::EditOp{engine::ops::DeletePages{{a.page}}}; break;
    case PageActionKind::Export: host.switch_mode("export"); break;
    case PageActionKind::Find: tab.open_find_bar(); break;
    case PageActionKind::DocumentProperties: host.open_document_properties(); break;
    case PageActionKind::FlattenComments:
      host.clear_comment_selection();
      tab.pending_edit = engine::EditOp{engine::ops::Flatten{true, false}};
      break;
  }
}

bool canvas_actions(panes::DocTab& tab, FrameRequests r, CanvasActionHost& host) {
  if (const auto at = take(tab.pending_attach_file)) host.request_attach_file(*at);
  if (r.comment_properties) host.open_comment_properties(*r.comment_properties);
  if (r.comment_restyle) host.restyle_selected_comments(*r.comment_restyle);
  if (const auto look = take(tab.pending_comment_look)) host.adopt_comment_look(*look);
  if (const auto attachment = take(tab.pending_attachment)) {
    host.open_attachment_of_comment(attachment->first, attachment->second);
  }
  if (r.field_properties) host.apply_field_properties(r.field_properties->first, r.field_properties->second);
  if (r.duplicate_field_dialog) {
    const std::uint64_t pages = host.page_count().value_or(1);
    host.open_duplicate_field_dialog(*r.duplicate_field_dialog, pages);
  }
  if (const auto link = take(tab.pending_new_link)) host.open_link_dialog(link->first, link->second, std::nullopt);
  if (const auto link = take(tab.pending_link_edit)) host.open_link_dialog(link->first, std::nullopt, link->second);
  if (const auto marks = take(tab.pending_text_marks)) {
    auto op = host.text_marks_op(host.highlight_tool_active(), *marks);
    if (auto* edit = std::get_if<engine::EditOp>(&op)) {
      tab.pending_edit = std::move(*edit);
    } else {
      host.show_plain_notice(std::get<std::string>(std::move(op)));
    }
  }
  if (r.image_action) run_image_action(tab, *r.image_action, host);
  if (r.page_action) run_page_action(tab, *r.page_action, host);
  if (r.plain_notice) host.show_plain_notice(*r.plain_notice);
  if (r.ask_signature || r.ask_initials) host.open_signature_dialog(r.ask_initials);
  if (r.open_page_boxes) host.open_page_boxes_for_current_page();
  if (r.new_field_table) {
    const std::vector<std::string> none;
    const std::string name = default_field_table_name(r.document_fields ? *r.document_fields : none);
    host.open_field_table_dialog(name, *r.new_field_table);
  }
  if (r.field_notice) {
    if (r.field_notice->kind == FieldNotice::Kind::FillingRefused) {
      host.show_catalog_notice(kFillingRefused);
    } else {
      const std::pair<std::string_view, std::string> values[] = {{"name", r.field_notice->field}};
      host.show_notice_fmt(field_notice_text(*r.field_notice), values);
    }
  }
  run_widget_action(tab, host.page_count().value_or(0), host);
  if (r.copy_selection) host.execute_command("edit.copy");
  if (r.copy_comments) host.execute_command("comment.copy");
  if (r.paste_comments_at) host.paste_comments(*r.paste_comments_at);
  if (r.catalog_notice) host.show_catalog_notice(*r.catalog_notice);
  host.draw_hotbar(r.canvas_rect);
  if (r.linked_pdf) {
    host.follow_linked_pdf(*r.linked_pdf);
    return false;
  }
  return true;
}

}  // namespace pdfdrell::ui::canvas
