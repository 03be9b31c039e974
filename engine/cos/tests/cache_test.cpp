#include "engine/cos/document/cache.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/cos/document.h"
#include "engine/cos/document/objects.h"
#include "engine/cos/document/xref.h"
#include "engine/cos/tests/document_fixtures.h"

namespace pdfdrell::cos {
namespace {

using testing::document_over;

// A document whose objects 1..count are listed past the end of its file.
Document with_unreadable(std::uint32_t count) {
  XrefEntryMap entries;
  for (std::uint32_t n = 1; n <= count; ++n) entries[n] = XrefEntry::in_file(1000 + n, 0);
  return document_over("no objects here", entries);
}

TEST(ReadReport, KeepsTheFirstHundred) {
  Document d = with_unreadable(150);
  for (std::uint32_t n = 1; n <= 150; ++n) ASSERT_FALSE(load_object(d, n, 0));
  const std::vector<std::string> report = unreadable_objects_report(d);
  ASSERT_EQ(report.size(), 101u);
  EXPECT_EQ(report.front(),
            "object 1 0 could not be read: syntax error at byte 1001: expected object header");
  EXPECT_EQ(report[99].substr(0, 11), "object 100 ");
  EXPECT_EQ(report.back(), "more objects could not be read; only the first 100 are listed");
}

TEST(ReadReport, ReplacedObjectsMakeRoom) {
  Document d = with_unreadable(101);
  for (std::uint32_t n = 1; n <= 100; ++n) ASSERT_FALSE(load_object(d, n, 0));
  d.set_object(7, 0, Object(1));
  ASSERT_FALSE(load_object(d, 101, 0));
  const std::vector<std::string> report = unreadable_objects_report(d);
  ASSERT_EQ(report.size(), 100u);  // 99 old, the 101st, no closing line
  EXPECT_EQ(report.back().substr(0, 11), "object 101 ");
  for (const std::string& line : report) EXPECT_EQ(line.find("object 7 "), std::string::npos);
}

TEST(ReadReport, MessagesAreCutToCharacters) {
  UnreadableStore store;
  std::string long_text;
  for (int i = 0; i < 150; ++i) long_text += "\xC3\xA9";  // two bytes, one character
  long_text += std::string(150, 'x');
  ASSERT_TRUE(store.may_record(1, {}));
  store.record(1, 0, long_text);
  const std::string& kept = store.entries().at(1).message;
  EXPECT_EQ(kept, long_text.substr(0, 300 + 10));
  EXPECT_EQ(cut_to_characters("abc", 5), "abc");
  EXPECT_FALSE(store.may_record(1, {}));
}

TEST(ObjectCache, CostsAndReplacement) {
  ObjectCache cache;
  auto deps = std::make_shared<const std::vector<std::uint32_t>>(std::vector<std::uint32_t>{1, 2});
  cache.insert(5, make_shared_object(Object(1)), 56, deps);
  EXPECT_EQ(cache.total_cost(), 64u);
  cache.insert(5, CosError::missing_object(5), 0, nullptr);
  EXPECT_EQ(cache.total_cost(), 0u);
  EXPECT_EQ(cache.size(), 1u);
}

TEST(ObjectCache, TrimsTo1024EntriesOnInsertion) {
  std::string file;
  XrefEntryMap entries;
  for (std::uint32_t n = 1; n <= 1025; ++n) {
    entries[n] = XrefEntry::in_file(file.size(), 0);
    file += std::to_string(n) + " 0 obj " + std::to_string(n) + " endobj\n";
  }
  Document d = document_over(file, entries);
  for (std::uint32_t n = 1; n <= 1024; ++n) ASSERT_TRUE(load_object(d, n, 0));
  EXPECT_EQ((*d.object_cache->lock())->size(), 1024u);
  ASSERT_TRUE(load_object(d, 1025, 0));
  auto cache = d.object_cache->lock();
  EXPECT_EQ((*cache)->size(), 1u);
  EXPECT_TRUE((*cache)->find(1025));
}

TEST(ObjectCache, WalksKeepTheirForkSmall) {
  std::string file;
  XrefEntryMap entries;
  for (std::uint32_t n = 1; n <= 130; ++n) {
    entries[n] = XrefEntry::in_file(file.size(), 0);
    file += std::to_string(n) + " 0 obj (" + std::to_string(n) + ") endobj\n";
  }
  Document d = document_over(file, entries);
  DocumentFork fork = d.fork();
  for (std::uint32_t n = 1; n <= 127; ++n) ASSERT_TRUE(load_object_cached(fork, n, 0));
  EXPECT_EQ((*fork.document.object_cache->lock())->size(), 127u);
  auto result = load_object_cached(fork, 128, 0);
  ASSERT_TRUE(result);
  EXPECT_EQ(**result, Object::new_string("128"));
  EXPECT_EQ((*fork.document.object_cache->lock())->size(), 0u);
  EXPECT_EQ((*d.object_cache->lock())->size(), 0u);  // the fork's loads left the document alone
  EXPECT_TRUE(load_object_cached_or_null(fork, 999, 0)->is_null());
}

TEST(Guarded, AHolderThatThrowsPoisonsTheLock) {
  Document d = Document::create();
  try {
    auto cache = d.object_cache->lock();
    throw std::runtime_error("fault while holding the cache");
  } catch (const std::runtime_error&) {
  }
  auto result = load_object_checked(d.clone(), 3);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().kind(), CosError::Kind::LockPoisoned);
  EXPECT_EQ(trim_object_cache(d, 1).error().kind(), CosError::Kind::LockPoisoned);
  // The object table still answers without the cache.
  EXPECT_TRUE(load_object_checked(d, 1));
}

}  // namespace
}  // namespace pdfdrell::cos
