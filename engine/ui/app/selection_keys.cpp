// The keys that act on what is selected in the active tab: select all, the
// arrow keys that nudge selected objects, images and comments, Delete,
// copy, cut and paste, and copying a picture picked on the page. Nothing
// here changes a document directly: a move or a deletion becomes the tab's
// pending edit, applied with its undo label by the pending-action pass.
#include <algorithm>
#include <cmath>

#include "engine/ui/app/app_state.h"
#include "engine/ui/app/keys.h"
#include "libs/i18n/texts.h"

namespace pdfdrell::ui::app {
namespace {

using toolkit::FrameInput;
using toolkit::InputEvent;
using toolkit::Key;
using toolkit::KeyModifiers;

constexpr KeyModifiers kCommand{false, false, false, false, true};
constexpr std::size_t kMaxSelectAll = 1000;

std::optional<std::array<double, 2>> arrow_step(Key key) {
  switch (key) {
    case Key::ArrowLeft: return std::array<double, 2>{-1, 0};
    case Key::ArrowRight: return std::array<double, 2>{1, 0};
    case Key::ArrowUp: return std::array<double, 2>{0, -1};
    case Key::ArrowDown: return std::array<double, 2>{0, 1};
    default: return std::nullopt;
  }
}

// Takes the arrow presses that `accept` lets through out of the events and
// sums their steps, ×10 where `tenfold` says so; other events keep their order.
template <class Accept, class Tenfold>
std::array<double, 2> take_arrows(FrameInput& input, Accept accept, Tenfold tenfold) {
  std::array<double, 2> sum{0, 0};
  std::erase_if(input.events, [&](const InputEvent& e) {
    if (e.kind != InputEvent::Kind::Key || !e.pressed) return false;
    const auto step = arrow_step(e.key);
    if (!step || !accept(e.modifiers)) return false;
    const double factor = tenfold(e.modifiers) ? 10 : 1;
    sum[0] += (*step)[0] * factor;
    sum[1] += (*step)[1] * factor;
    return true;
  });
  return sum;
}

// Page objects, images and widgets: Shift allowed, no other modifier.
std::array<double, 2> take_object_arrows(FrameInput& input) {
  return take_arrows(
      input, [](const KeyModifiers& m) { return !m.alt && !m.ctrl && !m.mac_cmd && !m.command; },
      [](const KeyModifiers& m) { return m.shift; });
}

const canvas::PlacedPage* placed_page(const DocTab& tab, std::uint64_t page) {
  for (const canvas::PlacedPage& placed : tab.page_placements) {
    if (placed.page == page) return &placed;
  }
  return nullptr;
}

// A distance along the screen's axes as a distance in the page's unscaled
// view, which the view rotation turns.
engine::OpPoint screen_to_page_view(std::array<double, 2> d, std::uint16_t rotation) {
  switch (rotation % 360) {
    case 90: return {d[1], -d[0]};
    case 180: return {-d[0], -d[1]};
    case 270: return {-d[1], d[0]};
    default: return {d[0], d[1]};
  }
}

std::optional<engine::OpPoint> page_offset(const engine::Session& session, std::uint64_t page,
                                           engine::OpPoint view_delta) {
  auto pdf = session.view_delta_to_pdf(page, view_delta);
  if (!pdf || !std::isfinite(pdf->x) || !std::isfinite(pdf->y)) return std::nullopt;
  return *pdf;
}

std::vector<engine::ops::SelectedObject> selected_objects(const panes::ObjectSelection& selection) {
  std::vector<engine::ops::SelectedObject> out;
  for (const panes::ObjectEntry& entry : selection.objects) out.push_back({entry.kind, entry.index});
  return out;
}

}  // namespace

void AppState::select_all_key(toolkit::Context& context, DocTab& tab) {
  FrameInput& input = context.input();
  if (open_dialog_ || palette_open_) return;
  const bool list_focused = page_list_focused(context, tab);
  if (!list_focused && input.widget_has_focus()) return;
  if (!input.consume(kCommand, Key::A)) return;
  const engine::Session* session = engine_.find(tab.document_id);
  if (list_focused) {
    for (std::uint64_t page = 0; page < tab.page_count; ++page) tab.page_selection.insert(page);
    tab.selection_anchor = tab.current_page;
    return;
  }
  if (canvas_tool_ == canvas_tools::kObjectEditing && !tab.text_line_editor && !tab.added_text_editor &&
      session != nullptr && session->may_modify()) {
    auto objects = page_object_entries(*session, tab.current_page);
    if (!objects) {
      tab.object_tool_notice = std::string(i18n::tr("This page contains objects that cannot be selected together."));
      return;
    }
    if (objects->size() > kMaxSelectAll) {
      tab.object_tool_notice = std::string(i18n::tr("Select at most 1000 objects at a time."));
      return;
    }
    tab.clear_object_selection();
    if (!objects->empty()) {
      tab.object_selection = panes::ObjectSelection{tab.current_page, std::move(*objects)};
      tab.image_edit_target.reset();
      tab.text_line_editor.reset();
      tab.selected_text.reset();
      tab.all_text_selected = false;
    }
    return;
  }
  if (forms_context()) {
    // Selecting every field of the page belongs to the forms tools.
    return;
  }
  // Pages in the organize view, the whole document's text when it scrolls
  // continuously, else the current page's characters.
  tab.select_all();
}

void AppState::selection_move_keys(toolkit::Context& context, DocTab& tab) {
  FrameInput& input = context.input();
  const engine::Session* session = engine_.find(tab.document_id);
  const bool has_document = session != nullptr && session->document() != nullptr;
  const bool focus = input.widget_has_focus();
  const bool may_change_contents = has_document && session->may_modify();
  if (canvas_tool_ == canvas_tools::kObjectEditing && may_change_contents) {
    if (!focus && !tab.pending_edit) {
      std::optional<std::uint64_t> page;
      const bool objects = tab.object_selection && !tab.object_selection->objects.empty() && !tab.object_drag_active;
      if (objects) {
        page = tab.object_selection->page;
      } else if (tab.image_edit_target && !tab.image_edit_target->sub_edit) {
        page = tab.image_edit_target->page;
      }
      const canvas::PlacedPage* placed = page ? placed_page(tab, *page) : nullptr;
      if (placed != nullptr && !plain_keys_blocked_) {
        const auto sum = take_object_arrows(input);
        if (sum[0] != 0 || sum[1] != 0) {
          const auto offset = page_offset(*session, *page, screen_to_page_view(sum, placed->placement.rotation));
          if (offset && objects) {
            tab.pending_edit = build_object_move(*session, *tab.object_selection, *offset);
          } else if (offset) {
            const auto images = session->page_images(*page);
            const std::uint64_t index = tab.image_edit_target->index;
            if (index < images.size()) {
              engine::OpRect moved = images[index].rect;
              moved.x0 += offset->x;
              moved.x1 += offset->x;
              moved.y0 += offset->y;
              moved.y1 += offset->y;
              tab.pending_edit = build_image_move(*session, *page, index, moved);
            }
          }
        }
      }
    }
    if (!focus && !tab.pending_edit && tab.object_selection && !tab.object_selection->objects.empty() &&
        !tab.object_drag_active &&
        (key_pressed_plain(plain_keys_blocked_, context, Key::Delete) ||
         key_pressed_plain(plain_keys_blocked_, context, Key::Backspace))) {
      tab.pending_edit = engine::EditOp(
          engine::ops::DeleteObjects{selected_objects(*tab.object_selection), tab.object_selection->page});
    }
    return;
  }
  const bool may_annotate = has_document && session->may_annotate();
  if (may_annotate && !focus && !tab.pending_edit && !tab.comment_drag_active && !tab.comment_text_editing &&
      tab.selected_comment && !plain_keys_blocked_) {
    const std::uint64_t page = tab.selected_comment_page;
    const canvas::PlacedPage* placed = placed_page(tab, page);
    if (placed == nullptr || !comment_can_move(tab.document_id, page, *tab.selected_comment)) return;
    const auto sum = take_arrows(
        input, [](const KeyModifiers& m) { return !m.alt && !(m.ctrl && !m.command); },
        [](const KeyModifiers& m) { return m.shift || m.command; });
    if (sum[0] == 0 && sum[1] == 0) return;
    // Comments move by screen points: the page's on-screen size sets the scale.
    const auto& p = placed->placement;
    const bool turned = p.rotation % 180 != 0;
    const double shown = turned ? p.rect.height() : p.rect.width();
    const double view = std::max<double>(p.view_width, 0.001);
    const double scale = shown > 0 ? shown / view : 0;
    if (!(scale > 0)) return;
    const auto offset = page_offset(*session, page, screen_to_page_view({sum[0] / scale, sum[1] / scale}, p.rotation));
    if (!offset || (offset->x == 0 && offset->y == 0)) return;
    tab.pending_edit =
        engine::EditOp(engine::ops::MoveComment{engine::CommentRef{page, *tab.selected_comment}, offset->x, offset->y});
  }
}

void AppState::clipboard_keys(toolkit::Context& context, DocTab& tab) {
  FrameInput& input = context.input();
  std::vector<PasteItem> payloads;
  bool copy_event = false, cut_event = false;
  for (const InputEvent& e : input.events) {
    if (e.kind == InputEvent::Kind::Paste) payloads.emplace_back(e.text);
    if (e.kind == InputEvent::Kind::PastedData) {
      payloads.emplace_back(PasteImage{e.data_width, e.data_height, e.data});
    }
    copy_event |= e.kind == InputEvent::Kind::Copy;
    cut_event |= e.kind == InputEvent::Kind::Cut;
  }
  if (!active_tab_) return;
  const std::size_t index = *active_tab_;
  if (input.widget_has_focus() || forms_context() || tab.form_field_editor || tab.organize_view_shown) {
    if (!payloads.empty()) paste_clipboard_items(index, payloads, false);
    return;
  }
  const bool copy = copy_event || input.consume(kCommand, Key::C);
  const bool cut = cut_event || input.consume(kCommand, Key::X);
  const bool paste = input.consume(kCommand, Key::V);
  const std::uint64_t id = tab.document_id;
  const bool object_tool = canvas_tool_ == canvas_tools::kObjectEditing;

  if ((copy || cut) && object_tool && tab.object_selection && !tab.object_selection->objects.empty()) {
    const engine::Session* session = engine_.find(id);
    if (session != nullptr && check_copy_allowed(id)) {
      if (cut && !session->may_modify()) {
        show_notice(kChangeRefused);
      } else {
        const panes::ObjectSelection selection = *tab.object_selection;
        const auto objects = selected_objects(selection);
        std::vector<engine::SelectedObject> chosen;
        for (const auto& o : objects) chosen.push_back({o.kind, o.index});
        auto copied = session->copy_objects(selection.page, chosen);
        if (!copied) {
          set_notice_string(copied.error().text());
        } else {
          cancel_clipboard_job();
          // The copied objects' own text goes on the clipboard, so that a
          // paste back into this window is recognised as this copy.
          const std::string text = copied_objects_text(*copied);
          if (!text.empty()) {
            context.copy_text(text);
            own_copy_marker_ = text;
          } else if (system_clipboard_) {
            for (const panes::ObjectEntry& entry : selection.objects) {
              if (entry.kind != 2) continue;
              copied_image_fingerprints_.clear();
              (void)copy_image_to_clipboard(id, selection.page, entry.index);
              if (!copied_image_fingerprints_.empty()) own_copy_marker_ = copied_image_fingerprints_.back();
              break;
            }
          }
          object_clipboard_ = ObjectClipboard{std::move(*copied)};
          if (cut) (void)apply_edit(id, engine::EditOp(engine::ops::DeleteObjects{objects, selection.page}));
        }
      }
    }
  } else {
    if (copy) {
      bool done = false;
      if (tab.selected_text && !tab.selected_text->empty()) {
        done = copy_selected_text(index, &context);
      } else {
        done = copy_comments(index);
        if (!done) done = copy_selected_text(index, &context);
      }
      if (!done && index < tabs_.size() && tabs_[index].image_edit_target && check_copy_allowed(id)) {
        const panes::ImageEditTarget target = *tabs_[index].image_edit_target;
        (void)copy_image_to_clipboard(id, target.page, target.index);
      }
    }
    if (cut && index < tabs_.size() && tabs_[index].image_edit_target && check_copy_allowed(id)) {
      const engine::Session* session = engine_.find(id);
      if (session == nullptr || !session->may_modify()) {
        show_notice(kChangeRefused);
      } else {
        const panes::ImageEditTarget target = *tabs_[index].image_edit_target;
        if (copy_image_to_clipboard(id, target.page, target.index)) {
          (void)apply_edit(id, engine::EditOp(engine::ops::DeleteObjects{{{2, target.index}}, target.page}));
        }
      }
    }
  }

  if (!paste && payloads.empty()) return;
  if (index >= tabs_.size()) return;
  if (object_tool && object_clipboard_ && is_own_object_copy(payloads)) {
    paste_objects(index);
    return;
  }
  if (!payloads.empty()) {
    paste_clipboard_items(index, payloads, true);
    return;
  }
  const bool own_picture = !copied_image_fingerprints_.empty();
  if (!own_picture && system_clipboard_ && system_clipboard_has_picture()) {
    copied_image_fingerprints_.clear();
    return;
  }
  paste_on_page(index);
}

void AppState::copy_picked_picture(toolkit::Context& context, DocTab& tab) {
  if (!tab.picked_picture || !clipboard_events(plain_keys_blocked_, context)[0]) return;
  if (tab.selected_text && !tab.selected_text->empty()) return;
  const panes::PickedPicture picked = *tab.picked_picture;
  const engine::Session* session = engine_.find(tab.document_id);
  bool same = false;
  if (session != nullptr) {
    const auto images = session->page_images(picked.page);
    if (picked.object < images.size()) {
      const engine::OpRect& r = images[picked.object].rect;
      same = r.x0 == picked.rect[0] && r.y0 == picked.rect[1] && r.x1 == picked.rect[2] && r.y1 == picked.rect[3];
    }
  }
  if (same) {
    (void)copy_image_to_clipboard(tab.document_id, picked.page, picked.object);
    return;
  }
  tab.picked_picture.reset();
  show_notice("The page has changed; select the image again");
}

}  // namespace pdfdrell::ui::app
