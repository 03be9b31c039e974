// The working record the operation dispatcher and the steps of one batch
// share. The dispatcher fills it while it carries the operation out; the
// batch reads it before it commits.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/cos/object_id.h"
#include "engine/engine/edit_op.h"
#include "engine/engine/orderings.h"

namespace pdfdrell::engine {

// A note an operation leaves for the user, with optional details.
struct EditNote {
  std::string text;
  std::optional<std::string> details;
};

// One applied redaction mark as the verification reads it: its page and its
// areas in PDF space (corners in any order).
struct AppliedRedaction {
  cos::ObjectId page;
  std::vector<OpRect> areas;
};

// A paragraph whose "Edit text" takes its colours from the page: its page
// and its box in PDF space.
struct PageColourRequest {
  PageIndex page = 0;
  OpRect box;
};

// Validation notes of a batch stop here; later ones are only counted.
inline constexpr std::size_t kMaxBatchNotes = 100;

struct EditContext {
  std::vector<EditNote> notes;
  std::uint64_t dropped_notes = 0;
  // Content streams the redaction step added to marked pages.
  std::vector<cos::ObjectId> added_streams;
  std::vector<AppliedRedaction> applied_redactions;
  // The batch deleted a page that held a redaction mark, and added pages:
  // the marks can't be matched to pages any more.
  bool deleted_marked_page = false;
  bool added_pages = false;
  // Notes about XFA content the operations removed.
  std::vector<std::string> xfa_removed;
  // The colours read from the page for each of the dispatcher's colour
  // requests, in their order, before the operation is carried out.
  std::vector<ChosenColours> page_colours;
  // Messages of parts the operation refused while the batch went on.
  std::vector<std::string> refusals;

  void add_note(EditNote note) {
    if (notes.size() < kMaxBatchNotes)
      notes.push_back(std::move(note));
    else
      ++dropped_notes;
  }
};

}  // namespace pdfdrell::engine
