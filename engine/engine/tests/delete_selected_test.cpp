#include "engine/engine/delete_selected.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pdfdrell::engine {
namespace {

// Paragraphs live in a list the fake changes as "Edit text" empties them;
// every operation handed to the dispatcher is recorded.
class FakeServices : public SelectionDeleteServices {
 public:
  std::vector<ParagraphInfo> paragraphs;
  std::vector<std::string> applied;
  int readings = 0;
  std::optional<std::string> refuse_on;

  Expected<std::vector<ParagraphInfo>, EngineError> page_paragraphs(const cos::Document&,
                                                                    std::uint64_t) override {
    ++readings;
    return paragraphs;
  }
  std::optional<std::size_t> find_paragraph(const std::vector<ParagraphInfo>& list,
                                            const ParagraphInfo& wanted, std::size_t hint) override {
    auto same = [&](const ParagraphInfo& p) { return p.text == wanted.text; };
    if (hint < list.size() && same(list[hint])) return hint;
    for (std::size_t i = 0; i < list.size(); ++i)
      if (same(list[i])) return i;
    return std::nullopt;
  }
  Expected<void, EngineError> apply(cos::Document&, const EditOp& op, EditContext&) override {
    std::string entry = op.label().text;
    if (const auto* p = op.as<ops::EditParagraphs>()) {
      entry += " " + std::to_string(p->paragraph);
      paragraphs.erase(paragraphs.begin() + static_cast<std::ptrdiff_t>(p->paragraph));
    } else if (const auto* d = op.as<ops::DeleteContentItem>()) {
      entry += " " + std::to_string(d->index);
    } else if (const auto* i = op.as<ops::EditImage>()) {
      entry += " " + std::to_string(i->image);
    }
    applied.push_back(entry);
    if (refuse_on == entry) return make_unexpected(EngineError::message("no"));
    return {};
  }
};

using K = EditObjectKind;

TEST(DeleteSelected, OrderKeepsIndexesValid) {
  FakeServices f;
  f.paragraphs = {{"p0", {}}, {"p1", {}}, {"p2", {}}, {"p3", {}}};
  cos::Document d = cos::Document::create();
  EditContext ctx;
  ASSERT_TRUE(delete_selected_objects(
      d, 0, {{K::Added, 1}, {K::Text, 3}, {K::Image, 7}, {K::Added, 4}, {K::Image, 3}}, ctx, f));
  EXPECT_EQ(f.applied, (std::vector<std::string>{"Delete image 7", "Edit text 3", "Delete image 3",
                                                  "Delete content 4", "Delete content 1"}));
}

TEST(DeleteSelected, DuplicatesOnceAndParagraphsFoundAgain) {
  FakeServices f;
  f.paragraphs = {{"p0", {}}, {"p1", {}}, {"p2", {}}};
  cos::Document d = cos::Document::create();
  EditContext ctx;
  ASSERT_TRUE(delete_selected_objects(d, 0, {{K::Text, 0}, {K::Text, 2}, {K::Text, 2}}, ctx, f));
  // The lower paragraph first, then the other found again by its text.
  EXPECT_EQ(f.applied, (std::vector<std::string>{"Edit text 2", "Edit text 0"}));
}

TEST(DeleteSelected, EmptySelectionReadsOnceAndDeletesNothing) {
  FakeServices f;
  cos::Document d = cos::Document::create();
  EditContext ctx;
  ASSERT_TRUE(delete_selected_objects(d, 0, {}, ctx, f));
  EXPECT_EQ(f.readings, 1);
  EXPECT_TRUE(f.applied.empty());
}

TEST(DeleteSelected, GoneParagraphAndFirstRefusal) {
  FakeServices f;
  f.paragraphs = {{"p0", {}}};
  cos::Document d = cos::Document::create();
  EditContext ctx;
  auto r = delete_selected_objects(d, 0, {{K::Text, 1}}, ctx, f);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind(), EngineError::Kind::Edit);
  EXPECT_EQ(r.error().text(), "a selected paragraph no longer exists; select the objects again");

  f.refuse_on = "Delete image 5";
  r = delete_selected_objects(d, 0, {{K::Added, 0}, {K::Image, 5}}, ctx, f);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().text(), "no");
  EXPECT_EQ(f.applied.back(), "Delete image 5");  // the added item was never tried
}

}  // namespace
}  // namespace pdfdrell::engine
