// Stand-ins for the engine's feature components in the frame's tests: a
// dispatcher that applies every change as an empty step, page reads with a
// chosen number of text objects, and feature services with set answers.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/engine/dispatcher.h"
#include "engine/engine/engine.h"
#include "engine/engine/features.h"
#include "engine/engine/page_reads.h"
#include "engine/ui/app/app_state.h"
#include "engine/ui/app/tests/pdf_fixture.h"

namespace pdfdrell::ui::app::testing {

// Applies every operation without changing the document; each is one undo step.
class AcceptingDispatcher final : public engine::OperationDispatcher {
 public:
  std::vector<engine::EditOpKind> applied;
  Expected<void, engine::EngineError> check_edit_permission(const cos::Document&, const engine::EditOp&) override {
    return {};
  }
  Expected<void, engine::EngineError> apply_edit_ops(cos::Document&, const engine::EditOp& op,
                                                     engine::EditContext&) override {
    applied.push_back(op.kind());
    return {};
  }
};

// A page of `text_objects` text items; copies answer with an empty copy.
class FakePageServices final : public engine::PageEditServices {
 public:
  std::size_t text_objects = 0;
  bool refuse_listing = false;
  Expected<std::vector<engine::ContentItem>, std::string> text_items(const cos::Document&, engine::PageIndex) override {
    if (refuse_listing) return make_unexpected(std::string("grouped objects"));
    std::vector<engine::ContentItem> items;
    for (std::size_t i = 0; i < text_objects; ++i) {
      engine::ContentItem item;
      item.index = i;
      item.kind = engine::ContentItemKind::Text;
      item.identifier = "t" + std::to_string(i);
      item.rect = {double(i), 0, double(i) + 1, 1};
      items.push_back(item);
    }
    return items;
  }
  Expected<engine::Shared<engine::ObjectClipboardCopy>, engine::EngineError> copy_objects(
      const cos::Document&, engine::PageIndex, std::span<const engine::SelectedObject>) override {
    return engine::Shared<engine::ObjectClipboardCopy>();
  }
  Expected<engine::RichTextCopy, engine::EngineError> copy_rich_text(const cos::Document&, engine::PageIndex,
                                                                     const render::PageText&, std::uint64_t,
                                                                     std::uint64_t) override {
    return engine::RichTextCopy{};
  }
  Expected<engine::ParagraphDraftBox, std::string> measure_paragraph_draft(const cos::Document&, engine::PageIndex,
                                                                           std::uint64_t, std::string_view,
                                                                           const engine::ParagraphEdit&) override {
    return make_unexpected(std::string("no"));
  }
  Expected<engine::ImageFile, std::string> export_image(const cos::Document&, cos::ObjectId) override {
    return make_unexpected(std::string("no"));
  }
  Expected<void, std::string> remove_paragraph(cos::Document&, engine::PageIndex, std::uint64_t) override { return {}; }
  std::optional<bool> added_item_is_text(const cos::Document&, engine::PageIndex, std::uint64_t) override {
    return std::nullopt;
  }
  Expected<void, std::string> remove_added_item(cos::Document&, engine::PageIndex, std::uint64_t) override { return {}; }
  Expected<void, std::string> remove_content_item(cos::Document&, engine::PageIndex, std::uint64_t) override {
    return {};
  }
  Expected<void, std::string> keep_only_content_item(cos::Document&, engine::PageIndex, std::uint64_t) override {
    return {};
  }
};

// Feature services with answers the test sets.
class FakeFeatures final : public engine::FeatureServices {
 public:
  engine::ReplaceReport replace_answer;
  std::vector<engine::ReplaceTarget> replace_targets;
  std::vector<std::vector<std::uint64_t>> expected_seen;
  std::vector<engine::UnlinkedWebAddress> addresses;
  std::vector<std::pair<engine::CameraMode, std::uint8_t>> enhancements;
  bool refuse_enhancement = false;
  Expected<engine::ReplaceReport, engine::EngineError> replace_text(const engine::Session&,
                                                                    std::span<const engine::PageIndex>,
                                                                    const engine::ReplaceRequest&,
                                                                    const engine::ReplaceTarget& target,
                                                                    std::span<const std::uint64_t> expected) override {
    replace_targets.push_back(target);
    expected_seen.emplace_back(expected.begin(), expected.end());
    return replace_answer;
  }
  std::vector<engine::UnlinkedWebAddress> find_unlinked_web_addresses(const engine::Session&) override {
    return addresses;
  }
  Expected<std::string, engine::EngineError> export_comments_xfdf(const engine::Session&,
                                                                  std::span<const engine::CommentRef> comments) override {
    return "<xfdf><annots><text page=\"" + std::to_string(comments.front().page) + "\"/></annots></xfdf>";
  }
  Expected<engine::EditOp, engine::EngineError> enhance_camera_page(const engine::Session&, engine::PageIndex,
                                                                    const std::array<engine::OpPoint, 4>&,
                                                                    engine::CameraMode mode,
                                                                    std::uint8_t level) override {
    if (refuse_enhancement) return make_unexpected(engine::EngineError::message("the corners make no page"));
    enhancements.emplace_back(mode, level);
    return engine::make_batch("Enhance camera image", {engine::EditOp(engine::ops::SetDocumentInfo{"Subject", "x"})});
  }
  Expected<engine::CreatedDocument, engine::EngineError> convert_file(std::string_view, engine::InputKind,
                                                                      engine::SharedBytes) override {
    const std::string pdf = pdf_with_pages(1);
    return engine::CreatedDocument{1, std::make_shared<const ByteVector>(pdf.begin(), pdf.end())};
  }
};

inline std::shared_ptr<const ByteVector> pdf_bytes(int pages) {
  const std::string pdf = pdf_with_pages(pages);
  return std::make_shared<const ByteVector>(pdf.begin(), pdf.end());
}

}  // namespace pdfdrell::ui::app::testing
