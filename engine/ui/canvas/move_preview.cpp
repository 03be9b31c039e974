#include "engine/ui/canvas/move_preview.h"

#include <chrono>

#include "engine/ui/canvas/editor_background.h"
#include "engine/ui/panes/doc_tab.h"

namespace pdfdrell::ui::canvas {
namespace {

std::vector<std::size_t> items_of_page(const std::vector<AddedItemView>& items, std::uint64_t page) {
  std::vector<std::size_t> found;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (items[i].page == page) found.push_back(i);
  }
  return found;
}

}  // namespace

void reset_move_preview(MovePreview& preview, bool active) {
  const std::uint64_t document = preview.document, page = preview.page, item = preview.item;
  preview = MovePreview{};
  preview.active = active;
  if (active) {
    preview.document = document;
    preview.page = page;
    preview.item = item;
  }
}

std::vector<AddedItemView> prepare_move_preview(toolkit::Context& context, panes::DocTab& tab,
                                                const engine::Session& session, double render_scale,
                                                bool content_editing, EditorServices& services) {
  std::vector<AddedItemView> items;
  bool wanted = false;
  if (content_editing) {
    items = services.added_items(session);
    if (auto pending = std::exchange(tab.pending_item_selection, std::nullopt)) {
      if (pending->index < items_of_page(items, pending->page).size()) tab.item_selection = pending;
    }
    if (tab.item_selection && tab.item_selection->index >= items_of_page(items, tab.item_selection->page).size()) {
      tab.item_selection.reset();
    }
    if (tab.item_selection && tab.item_drag && tab.item_drag->page == tab.item_selection->page) {
      const auto page_items = items_of_page(items, tab.item_selection->page);
      const AddedItemView& item = items[page_items[tab.item_selection->index]];
      wanted = tab.item_drag->whole || item.image;
    }
  } else {
    tab.item_selection.reset();
  }

  MovePreview& preview = tab.move_preview;
  const bool same = wanted && preview.active && preview.document == session.id() &&
                    preview.page == tab.item_selection->page && preview.item == tab.item_selection->index;
  if (wanted && !same) {
    preview = MovePreview{};
    preview.active = true;
    preview.document = session.id();
    preview.page = tab.item_selection->page;
    preview.item = tab.item_selection->index;
    if (auto source = session.source_without_content_item(preview.page, preview.item)) {
      preview.background_pool = render::RenderPool::for_preview(*source);
    }
    if (auto source = session.source_with_only_content_item(preview.page, preview.item)) {
      preview.item_pool = render::RenderPool::for_preview(*source);
    }
    const auto page_items = items_of_page(items, preview.page);
    const AddedItemView& item = items[page_items[preview.item]];
    preview.rect = item.rect;
    preview.image_item = item.image;
  } else {
    if (preview.hold) return items;
    if (!wanted && preview.active) reset_move_preview(preview, false);
  }

  if (!preview.active || !preview.background_pool || !preview.item_pool || preview.page >= session.page_count()) {
    return items;
  }
  const render::PageInfo& page = session.pages()[preview.page];
  const double scale = preview_scale(page.width, page.height, context.max_texture_side(), 2048, render_scale);
  const std::uint64_t key = preview_render_key(scale);
  if (preview.requested != key) {
    render::RenderRequest request;
    request.page = preview.page;
    request.render_options = key;
    request.scale = static_cast<float>(scale);
    preview.background_pool->submit({request});
    preview.item_pool->submit({request});
    preview.requested = key;
  }
  bool failed = false;
  const auto take = [&](render::RenderPool& pool, std::optional<toolkit::Texture>& texture, std::string_view name) {
    auto result = pool.poll();
    if (!result) return;
    if (result->error) {
      failed = true;
      return;
    }
    if (result->request.render_options != key) return;
    if (result->pixels.size() != static_cast<std::size_t>(result->width) * result->height) return;
    if (auto loaded = context.load_texture(std::string(name), result->width, result->height, result->pixels)) {
      texture = std::move(*loaded);
    }
  };
  take(*preview.background_pool, preview.background, kMoveBackgroundTexture);
  if (!failed) take(*preview.item_pool, preview.item_texture, kMoveItemTexture);
  if (failed) {
    preview.background_pool.reset();
    preview.item_pool.reset();
    preview.background.reset();
    preview.item_texture.reset();
    return items;
  }
  if (!preview.background || !preview.item_texture) context.request_repaint_after(std::chrono::milliseconds(16));
  return items;
}

void move_preview_after_edit(panes::DocTab& tab, std::uint64_t document, std::optional<engine::OpRect> moved_item) {
  MovePreview& preview = tab.move_preview;
  if (moved_item && preview.active && preview.background && preview.item_texture) {
    preview.document = document;
    preview.hold = moved_item;
    return;
  }
  reset_move_preview(preview, false);
}

}  // namespace pdfdrell::ui::canvas
