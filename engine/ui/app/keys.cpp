// The keyboard of the window: each pass the keys go first to modal prompts,
// then to the command shortcuts (most specific first), then to full screen,
// the tools and the active tab's view. A key acted on is consumed so that no
// widget drawn later in the pass reacts to it again.
#include "engine/ui/app/keys.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/app/app_state.h"

namespace pdfdrell::ui::app {

namespace {

using toolkit::FrameInput;
using toolkit::InputEvent;
using toolkit::Key;
using toolkit::KeyModifiers;

constexpr KeyModifiers kNoModifiers{};
constexpr KeyModifiers kCommand{false, false, false, false, true};
constexpr KeyModifiers kCommandShift{false, false, true, false, true};
constexpr KeyModifiers kAlt{true, false, false, false, false};
constexpr std::size_t kMaxBackHistory = 200;
constexpr float kMinZoom = 0.08f;
constexpr float kMaxZoom = 64.0f;

int flag_count(const commands::CommandInfo& row) {
  return int(row.modifiers.command) + int(row.modifiers.shift) + int(row.modifiers.control);
}

// The rows with a shortcut, most modifier flags first, table order kept among equals.
const std::vector<const commands::CommandInfo*>& shortcut_rows() {
  static const std::vector<const commands::CommandInfo*> rows = [] {
    std::vector<const commands::CommandInfo*> out;
    for (const auto& row : commands::command_table()) {
      if (row.key) out.push_back(&row);
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const auto* a, const auto* b) { return flag_count(*a) > flag_count(*b); });
    return out;
  }();
  return rows;
}

bool pressed_with_control_and_alt(const FrameInput& input, Key key) {
  return std::any_of(input.events.begin(), input.events.end(), [key](const InputEvent& e) {
    return e.kind == InputEvent::Kind::Key && e.pressed && e.key == key && e.modifiers.ctrl && e.modifiers.alt;
  });
}

bool has_selection(const DocTab& tab) { return tab.all_text_selected || tab.selected_text.has_value(); }

void go_to_page(DocTab& tab, std::uint64_t page, float position = 0) {
  tab.current_page = page;
  tab.pending_page_reveal = canvas::PageReveal{page, position};
  tab.layout_dirty = true;
}

std::uint64_t last_page(const DocTab& tab) { return tab.page_count == 0 ? 0 : tab.page_count - 1; }

// A jump to the first or last page: the page left goes on the back list.
void jump_to_end(DocTab& tab, bool last) {
  if (tab.find_bar) tab.find_bar->current_match.reset();
  const std::uint64_t target = last ? last_page(tab) : 0;
  if (tab.current_page != target) {
    if (tab.back_history.empty() || tab.back_history.back() != tab.current_page) {
      tab.back_history.push_back(tab.current_page);
      if (tab.back_history.size() > kMaxBackHistory) tab.back_history.erase(tab.back_history.begin());
    }
    tab.forward_history.clear();
  }
  go_to_page(tab, target, last ? 1.0f : 0.0f);
}

void find_step(DocTab& tab, bool forward) {
  if (!tab.find_bar || tab.find_bar->match_pages.empty()) return;
  auto& bar = *tab.find_bar;
  const std::size_t count = bar.match_pages.size();
  if (!bar.current_match) {
    bar.current_match = forward ? 0 : count - 1;
  } else {
    bar.current_match = forward ? (*bar.current_match + 1) % count : (*bar.current_match + count - 1) % count;
  }
  go_to_page(tab, bar.match_pages[*bar.current_match]);
}

}  // namespace

bool key_pressed_plain(bool blocked, toolkit::Context& context, Key key) {
  return !blocked && context.input().consume(kNoModifiers, key);
}

bool key_pressed_any(bool blocked, const toolkit::Context& context, Key key) {
  return !blocked && context.input().pressed(key);
}

std::array<bool, 3> clipboard_events(bool blocked, const toolkit::Context& context) {
  if (blocked) return {false, false, false};
  const FrameInput& input = context.input();
  return {input.has_event(InputEvent::Kind::Copy), input.has_event(InputEvent::Kind::Cut),
          input.has_event(InputEvent::Kind::Paste)};
}

void AppState::handle_keys(toolkit::Context& context) {
  FrameInput& input = context.input();
  const bool blocked = plain_keys_blocked_;

  if (exit_prompt_) {
    // Another question over the prompt answers first.
    if (open_dialog_ || permissions_prompt_ || link_confirmation_ || pdf_link_confirmation_pending_) return;
    if (const auto choice = read_exit_prompt_keys(input, exit_prompt_->focused)) resolve_close_prompt(*choice);
    return;
  }
  // Modal states keep the keys for themselves.
  if (open_dialog_ || password_prompt_ || permissions_prompt_ || link_confirmation_ ||
      pdf_link_confirmation_pending_) {
    return;
  }

  DocTab* tab = active_tab_ && *active_tab_ < tabs_.size() ? &tabs_[*active_tab_] : nullptr;
  if (tab != nullptr && tab->auto_scrolling && input.consume(kNoModifiers, Key::Escape)) {
    tab->auto_scrolling = false;
    return;
  }

  // The open menu bar holds the keyboard; the palette holds the view keys
  // unless the page is shown full screen.
  const bool menu_holds = menu_open_;
  const bool view_keys_held = menu_holds || (palette_open_ && !(full_screen_ && tab != nullptr));

  if (!menu_holds) {
    const bool typing = input.text_field_focused;
    for (const commands::CommandInfo* row : shortcut_rows()) {
      if ((row->id == "view.next_view" || row->id == "view.previous_view") && !is_command_enabled(*row)) continue;
      if (row->id == "edit.undo" || row->id == "edit.redo") {
        if (typing) {
          // A text field keeps its own undo, except an in-place editor of
          // the page that holds nothing typed yet: then the document's runs.
          const bool untouched = tab == nullptr || ((!tab->text_line_editor || !tab->text_line_editor->changed()) &&
                                                    (!tab->added_text_editor || !tab->added_text_editor->changed()));
          if (!in_place_editor_focused(context, tab) || !untouched) continue;
          if (row->id == "edit.undo" && input.modifiers.shift) continue;
        }
      } else if (!row->works_while_typing && typing) {
        continue;
      }
      const auto key = toolkit::parse_key_name(*row->key);
      if (!key || pressed_with_control_and_alt(input, *key)) continue;
      const KeyModifiers pattern{false, row->modifiers.control, row->modifiers.shift, false,
                                 row->modifiers.command};
      if (input.consume(pattern, *key)) {
        run_or_defer_command(context, row->id);
        tab = active_tab_ && *active_tab_ < tabs_.size() ? &tabs_[*active_tab_] : nullptr;
      }
    }
  }

  // Escape leaves full screen and stays in the events for the page's own Escape.
  if (full_screen_ && !blocked && input.pressed(Key::Escape)) set_full_screen(context, false);

  if (tab == nullptr) return;

  if (!view_keys_held) select_all_key(context, *tab);
  // The system's copy key copies the text selected on the pages.
  if (!view_keys_held && !open_dialog_ && !palette_open_ && !input.widget_has_focus() && has_selection(*tab) &&
      clipboard_events(blocked, context)[0]) {
    run_or_defer_command(context, "edit.copy");
  }

  // Tool letters and Space for the Hand tool while it is held.
  const bool typing = open_dialog_.has_value() || palette_open_ || input.widget_has_focus() ||
                      tab->form_field_editor.has_value() || blocked;
  if (space_held_tool_ && !input.held(Key::Space)) {
    const std::uint8_t held = *std::exchange(space_held_tool_, std::nullopt);
    if (canvas_tool_ == canvas_tools::kHand) canvas_tool_ = held;
  }
  if (!input.modifiers.any() && !typing) {
    if (input.pressed(Key::V)) {
      canvas_tool_ = canvas_tools::kSelect;
      space_held_tool_.reset();
    }
    if (input.pressed(Key::H)) {
      canvas_tool_ = canvas_tools::kHand;
      space_held_tool_.reset();
    }
    if (!space_held_tool_ && input.held(Key::Space) && canvas_tool_ != canvas_tools::kHand) {
      space_held_tool_ = canvas_tool_;
      canvas_tool_ = canvas_tools::kHand;
    }
  }

  selection_move_keys(context, *tab);

  if (!view_keys_held) {
    if (input.consume(kCommand, Key::F)) {
      if (!tab->find_bar) tab->find_bar.emplace();
      tab->find_bar->focus_requested = true;
    }
    if (input.consume(kCommandShift, Key::G)) {
      find_step(*tab, false);
    } else if (input.consume(kCommand, Key::G)) {
      find_step(*tab, true);
    }
  }

  page_view_keys(context, *tab, view_keys_held);
  // The page keys may have closed or replaced the tab.
  tab = active_doc_tab();
  if (tab == nullptr) return;
  clipboard_keys(context, *tab);
  tab = active_doc_tab();
  if (tab == nullptr || input.widget_has_focus()) return;
  if (!blocked && input.pressed(Key::Escape)) {
    tab->picked_picture.reset();
    return;
  }
  copy_picked_picture(context, *tab);
}

void AppState::page_view_keys(toolkit::Context& context, DocTab& tab_ref, bool view_keys_held) {
  FrameInput& input = context.input();
  const bool blocked = plain_keys_blocked_;
  DocTab* tab = &tab_ref;
  const bool editor_focused = tab->form_field_editor && input.widget_has_focus() && input.text_field_focused;
  const bool multi_line_editor = editor_focused && tab->form_field_editor->multi_line;
  if (input.widget_has_focus() && !editor_focused) return;

  if (!view_keys_held) {
    bool rotated = false;
    if (input.consume(kCommandShift, Key::Plus) || input.consume(kCommandShift, Key::Equals)) {
      tab->rotation = static_cast<std::uint16_t>((tab->rotation + 90) % 360);
      rotated = true;
    }
    if (input.consume(kCommandShift, Key::Minus)) {
      tab->rotation = static_cast<std::uint16_t>((tab->rotation + 270) % 360);
      rotated = true;
    }
    if (rotated) go_to_page(*tab, tab->current_page);
    const bool zoom_in = input.consume(kCommand, Key::Plus) || input.consume(kCommand, Key::Equals);
    const bool zoom_out = input.consume(kCommand, Key::Minus);
    const bool fit = input.consume(kCommand, Key::Num0);
    if (tab->organize_view_shown) {
      float scale = tab->pending_grid_scale.value_or(tab->grid_scale);
      if (zoom_in) scale *= 1.25f;
      if (zoom_out) scale /= 1.25f;
      if (fit) scale = 1.0f;
      if (zoom_in || zoom_out || fit) tab->pending_grid_scale = scale;
    } else {
      if (zoom_in) zoom_step(*tab, true);
      if (zoom_out) zoom_step(*tab, false);
      if (fit) {
        tab->zoom_mode = panes::ZoomMode::FitPage;
        go_to_page(*tab, tab->current_page);
      }
    }
    if (input.consume(kCommand, Key::Num1)) {
      const auto& r = tab->view_rect;
      const std::array<float, 2> centre =
          !r.empty() ? std::array<float, 2>{r.x0 + r.width() / 2, r.y0 + r.height() / 2} : std::array<float, 2>{0, 0};
      zoom_at_point(*tab, 1.0f, centre);
    }
    if (input.consume(kCommand, Key::Num2)) {
      tab->zoom_mode = panes::ZoomMode::FitWidth;
      go_to_page(*tab, tab->current_page);
    }
    if (input.consume(kCommand, Key::OpenBracket) || input.consume(kAlt, Key::ArrowLeft)) {
      step_view_history(*tab, true);
    }
    if (input.consume(kCommand, Key::CloseBracket) || input.consume(kAlt, Key::ArrowRight)) {
      step_view_history(*tab, false);
    }
  }

  // An open field editor without the focus keeps the page keys from the page.
  if (blocked || (tab->form_field_editor && !input.widget_has_focus())) return;

  if (input.pressed(Key::Escape) && !input.popup_open) {
    if (tab->camera_image_active) {
      tab->pending_tab_action = panes::TabAction{10, 0, {}, 0};
    } else if (has_selection(*tab)) {
      tab->set_text_selection(std::nullopt);
      tab->all_text_selected = false;
    } else {
      tab->find_bar.reset();
    }
  }
  bool first_request = false;
  bool last_request = false;
  for (const Key key : {Key::ArrowDown, Key::PageDown}) last_request |= input.consume(kCommandShift, key);
  for (const Key key : {Key::ArrowUp, Key::PageUp}) first_request |= input.consume(kCommandShift, key);
  if (input.pressed(Key::Home) || first_request) jump_to_end(*tab, false);
  if (input.pressed(Key::End) || last_request) jump_to_end(*tab, true);
  if (first_request || last_request) return;

  const float step = settings_.scroll_speed == ScrollSpeed::Slow   ? 20.0f
                     : settings_.scroll_speed == ScrollSpeed::Fast ? 80.0f
                                                                   : 40.0f;
  const bool command = input.modifiers.command || input.modifiers.mac_cmd;
  const bool continuous = tab->continuous;
  if (tab->saved_view) {
    const bool enter = input.pressed(Key::Enter);
    if (input.pressed(Key::Space) || (enter && !input.modifiers.shift)) step_page(*tab, true);
    if (input.pressed(Key::Backspace) || (enter && input.modifiers.shift)) step_page(*tab, false);
  }
  const bool arrows = !multi_line_editor;
  if (arrows && input.pressed(Key::ArrowRight)) {
    if (!command && !tab->pending_page_reveal && tab->horizontal_edge != panes::HorizontalEdge::NoRange &&
        !tab->at_right_edge) {
      tab->pending_scroll[0] += step;
    } else {
      step_page(*tab, true);
      if (!command) tab->landing = false;
    }
  }
  if (input.pressed(Key::PageDown) && (!continuous || command)) step_page(*tab, true);
  if (arrows && input.pressed(Key::ArrowLeft)) {
    if (!command && !tab->pending_page_reveal && tab->horizontal_edge == panes::HorizontalEdge::Between) {
      tab->pending_scroll[0] -= step;
    } else {
      step_page(*tab, false);
      if (!command) tab->landing = true;
    }
  }
  if (input.pressed(Key::PageUp) && (!continuous || command)) step_page(*tab, false);
  if (!command) {
    const auto at_edge = [&](panes::VerticalEdge edge) {
      return tab->vertical_edge && tab->vertical_edge->first == tab->current_page && tab->vertical_edge->second == edge;
    };
    if (arrows && input.pressed(Key::ArrowDown)) {
      if (!continuous && !tab->pending_page_reveal && at_edge(panes::VerticalEdge::Bottom)) {
        step_page(*tab, true);
        tab->vertical_edge.reset();
      } else {
        tab->pending_scroll[1] += step;
      }
    }
    if (arrows && input.pressed(Key::ArrowUp)) {
      if (!continuous && !tab->pending_page_reveal && at_edge(panes::VerticalEdge::Top)) {
        const std::uint64_t before = tab->current_page;
        step_page(*tab, false);
        if (tab->current_page != before) tab->pending_page_reveal = canvas::PageReveal{tab->current_page, 1.0f};
        tab->vertical_edge.reset();
      } else {
        tab->pending_scroll[1] -= step;
      }
    }
    if (continuous) {
      const float page_step = std::max(tab->view_height - 40.0f, 40.0f);
      if (input.pressed(Key::PageDown)) tab->pending_scroll[1] += page_step;
      if (input.pressed(Key::PageUp)) tab->pending_scroll[1] -= page_step;
    }
  }
}

void step_view_history(DocTab& tab, bool back) {
  auto& from = back ? tab.back_history : tab.forward_history;
  auto& to = back ? tab.forward_history : tab.back_history;
  if (from.empty()) return;
  if (tab.find_bar) {
    tab.find_bar->current_match.reset();
    tab.find_bar->search_again = true;
  }
  const std::uint64_t page = std::min(from.back(), last_page(tab));
  from.pop_back();
  to.push_back(tab.current_page);
  go_to_page(tab, page);
}

void AppState::zoom_step(DocTab& tab, bool zoom_in) {
  const float zoom = zoom_in ? tab.zoom * 1.25f : tab.zoom / 1.25f;
  tab.zoom = std::clamp(zoom, kMinZoom, kMaxZoom);
  tab.zoom_mode = panes::ZoomMode::Fixed;
}

void AppState::zoom_at_point(DocTab& tab, float zoom, std::array<float, 2>) {
  tab.zoom = std::clamp(zoom, kMinZoom, kMaxZoom);
  tab.zoom_mode = panes::ZoomMode::Fixed;
}

void AppState::step_page(DocTab& tab, bool forward) {
  if (tab.page_count == 0) return;
  const std::uint64_t page = forward ? std::min(tab.current_page + 1, last_page(tab))
                                     : (tab.current_page == 0 ? 0 : tab.current_page - 1);
  go_to_page(tab, page);
}

bool AppState::in_place_editor_focused(const toolkit::Context&, const DocTab*) const {
  // The toolkit names no widgets by text yet, so no focused widget is known
  // to be an in-place editor.
  return false;
}

}  // namespace pdfdrell::ui::app
