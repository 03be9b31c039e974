// Deleting several selected objects of one page in one batch: one
// single-object deletion per selected object, in an order that keeps the
// indexes of the objects still to go valid, and paragraphs found again by
// their text and box after earlier deletions moved them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/expected.h"
#include "engine/cos/document.h"
#include "engine/engine/edit_context.h"
#include "engine/engine/edit_op.h"
#include "engine/engine/engine_error.h"
#include "engine/engine/orderings.h"

namespace pdfdrell::engine {

// A paragraph of a page as the text-region reading gives it.
struct ParagraphInfo {
  std::string text;
  OpRect box;
};

// What the deletion needs of the text components and the dispatcher.
class SelectionDeleteServices {
 public:
  virtual ~SelectionDeleteServices() = default;
  // The page's paragraphs in region order, or the edit error inside Edit.
  virtual Expected<std::vector<ParagraphInfo>, EngineError> page_paragraphs(
      const cos::Document& document, std::uint64_t page) = 0;
  // The paragraph whose text matches and whose box matches within 0.01 per
  // coordinate, the hint tried first.
  virtual std::optional<std::size_t> find_paragraph(const std::vector<ParagraphInfo>& paragraphs,
                                                    const ParagraphInfo& wanted,
                                                    std::size_t hint) = 0;
  // One single-object operation through the dispatcher.
  virtual Expected<void, EngineError> apply(cos::Document& document, const EditOp& op,
                                            EditContext& context) = 0;
};

// The edit component's plain-message error, shown as its text.
struct EditMessage {
  std::string text;
};
inline std::string message(const EditMessage& e) { return e.text; }

// Carries out the multi-object "Delete content" operation on `document`.
// The first refusal ends it; deletions already made stay in the working
// document, which the refused batch drops as a whole.
Expected<void, EngineError> delete_selected_objects(cos::Document& document, std::uint64_t page,
                                                    std::vector<EditObjectRef> refs,
                                                    EditContext& context,
                                                    SelectionDeleteServices& services);

}  // namespace pdfdrell::engine
