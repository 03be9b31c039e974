// Copies of a document for undo snapshots and trial edits: what they share
// with their source and what they own.
#include <gtest/gtest.h>

#include "engine/cos/document/objects.h"
#include "engine/engine/engine.h"
#include "engine/engine/object_updates.h"
#include "engine/engine/tests/fixtures.h"

namespace pdfdrell::engine {
namespace {

using testing::open_text;
using testing::pages_pdf;

TEST(DocumentCopy, SharesBytesCachesAndObjects) {
  cos::Document source = open_text(pages_pdf(3));
  const auto page = cos::load_object_or_null(source, 3, 0);
  ASSERT_TRUE(update_object(source, 4, 0, cos::Object(cos::Dictionary{{"Changed", 1}})));
  const cos::Document copy = source.clone();
  EXPECT_EQ(copy.file_bytes, source.file_bytes);
  EXPECT_EQ(copy.object_cache, source.object_cache);
  EXPECT_EQ(copy.xref_index, source.xref_index);
  EXPECT_EQ(copy.warnings, source.warnings);
  // The changed object is the same shared value, not a copy of it.
  EXPECT_EQ(copy.find_entry(4)->object, source.find_entry(4)->object);
  EXPECT_EQ(cos::load_object_or_null(copy, 3, 0), page);
}

TEST(DocumentCopy, ChangingTheCopyLeavesTheSource) {
  cos::Document source = open_text(pages_pdf(2));
  cos::Document copy = source.clone();
  ASSERT_TRUE(update_object(copy, 3, 0, cos::Object(cos::Dictionary{{"Mine", 1}})));
  copy.trailer.set("Extra", cos::Object(1));
  EXPECT_TRUE(cos::load_object_or_null(copy, 3, 0)->dictionary().contains("Mine"));
  EXPECT_FALSE(cos::load_object_or_null(source, 3, 0)->dictionary().contains("Mine"));
  EXPECT_FALSE(source.trailer.contains("Extra"));
}

TEST(DocumentCopy, OutlivesItsSource) {
  std::optional<cos::Document> source = open_text(pages_pdf(2));
  const cos::Document copy = source->clone();
  source.reset();
  EXPECT_TRUE(cos::load_object_or_null(copy, 4, 0)->is_dictionary());
  EXPECT_EQ(copy.file().size(), pages_pdf(2).size());
}

TEST(DocumentCopy, NewDocumentCopyKeepsVersionAndLimit) {
  const cos::Document fresh = cos::Document::create();
  const cos::Document copy = fresh.clone();
  EXPECT_EQ(copy.version, "1.7");
  EXPECT_EQ(copy.decode_limit, cos::kFullDecodeLimit);
  EXPECT_FALSE(copy.read_only());
}

TEST(DocumentCopy, UndoEntriesShareWithTheSessionsDocument) {
  Engine e;
  e.set_inline_rendering(true);
  const auto id = *e.open_bytes("a.pdf", std::nullopt, testing::shared_bytes(pages_pdf(2)),
                                std::nullopt);
  const Session& s = *e.find(id);
  const cos::Document copy = s.document()->clone();
  EXPECT_EQ(copy.file_bytes, s.document()->file_bytes);
  EXPECT_EQ(copy.file_bytes, s.bytes());  // opened over the session's bytes, not a copy
}

}  // namespace
}  // namespace pdfdrell::engine
