// An operation dispatcher for the frame's tests: accepts every change without
// carrying it out and keeps the operations it was given.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/engine/dispatcher.h"

namespace pdfdrell::ui::app::testing {

class RecordingDispatcher final : public engine::OperationDispatcher {
 public:
  Expected<void, engine::EngineError> check_edit_permission(const cos::Document&, const engine::EditOp&) override {
    return {};
  }
  Expected<void, engine::EngineError> apply_edit_ops(cos::Document&, const engine::EditOp& op,
                                                     engine::EditContext&) override {
    if (const auto* batch = op.as<engine::ops::Batch>()) {
      for (const engine::EditOp& inner : batch->ops) ops.push_back(inner);
      ++batches;
    } else {
      ops.push_back(op);
    }
    return {};
  }
  // The pages-from-file insertions: the file's name and the position.
  std::vector<std::pair<std::string, std::uint64_t>> inserted() const {
    std::vector<std::pair<std::string, std::uint64_t>> list;
    for (const engine::EditOp& op : ops) {
      if (const auto* insert = op.as<engine::ops::InsertPagesFromFile>()) list.push_back({insert->name, insert->position});
    }
    return list;
  }
  std::vector<engine::EditOp> ops;
  int batches = 0;
};

}  // namespace pdfdrell::ui::app::testing
