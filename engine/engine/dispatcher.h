// What a batch asks of the operation dispatcher: whether the document's
// permissions allow the operation, and carrying it out on the working copy.
// The dispatcher component registers its implementation with the engine;
// an engine without one refuses every change.
#pragma once

#include <vector>

#include "engine/base/expected.h"
#include "engine/cos/document.h"
#include "engine/engine/edit_context.h"
#include "engine/engine/edit_op.h"
#include "engine/engine/engine_error.h"

namespace pdfdrell::engine {

class OperationDispatcher {
 public:
  virtual ~OperationDispatcher() = default;

  // NotPermitted with its action phrase when the permissions refuse.
  virtual Expected<void, EngineError> check_edit_permission(const cos::Document& document,
                                                            const EditOp& op) = 0;
  // The paragraphs of the operation whose new text takes its colours from
  // the page as it is drawn now; the batch renders them and hands the
  // colours over in EditContext::page_colours.
  virtual std::vector<PageColourRequest> page_colour_requests(const cos::Document& document,
                                                              const EditOp& op) {
    (void)document;
    (void)op;
    return {};
  }
  // Carries the operation out on `document`, or refuses it; a refusal may
  // leave `document` half changed, which the batch then drops.
  virtual Expected<void, EngineError> apply_edit_ops(cos::Document& document, const EditOp& op,
                                                     EditContext& context) = 0;
};

}  // namespace pdfdrell::engine
