#include "engine/engine/delete_selected.h"

#include <algorithm>

namespace pdfdrell::engine {

Expected<void, EngineError> delete_selected_objects(cos::Document& document, std::uint64_t page,
                                                    std::vector<EditObjectRef> refs,
                                                    EditContext& context,
                                                    SelectionDeleteServices& services) {
  if (refs.size() >= 2) {
    order_refs_for_deletion(refs);
    refs.erase(std::unique(refs.begin(), refs.end()), refs.end());
  }
  auto first_reading = services.page_paragraphs(document, page);
  if (!first_reading) return make_unexpected(first_reading.error());

  for (const EditObjectRef& ref : refs) {
    std::optional<EditOp> op;
    switch (ref.kind) {
      case EditObjectKind::Added:
        op.emplace(ops::DeleteContentItem{page, ref.index});
        break;
      case EditObjectKind::Image: {
        ops::EditImage del;
        del.action = 6;  // delete
        del.page = page;
        del.image = ref.index;
        op.emplace(std::move(del));
        break;
      }
      case EditObjectKind::Text: {
        if (ref.index >= first_reading->size()) {
          return make_unexpected(EngineError::edit(
              EditMessage{"a selected paragraph no longer exists; select the objects again"}));
        }
        auto now = services.page_paragraphs(document, page);
        if (!now) return make_unexpected(now.error());
        const auto found = services.find_paragraph(*now, (*first_reading)[ref.index], ref.index);
        if (!found) continue;
        op.emplace(ops::EditParagraphs{nullptr, std::string(), page, *found});
        break;
      }
    }
    if (auto done = services.apply(document, *op, context); !done) return done;
  }
  return {};
}

}  // namespace pdfdrell::engine
