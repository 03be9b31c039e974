#include <gtest/gtest.h>

#include "engine/render/inspect/reply_threads.h"

namespace pdfdrell::render {
namespace {

CommentRecord rec(std::uint64_t page, std::uint64_t index, std::optional<RecordKey> reply = {},
                  std::optional<std::string> state = {}, std::optional<std::string> author = {}) {
  CommentRecord r;
  r.page = page;
  r.index = index;
  r.subtype = "Text";
  r.in_reply_to = reply;
  r.state = std::move(state);
  r.author = std::move(author);
  return r;
}

TEST(ReplyThreads, EmptyListsAnswerNothing) {
  const std::vector<CommentRecord> none;
  EXPECT_TRUE(index_annotation_replies(none).empty());
  const StateThreads threads = group_annotation_threads(none);
  EXPECT_TRUE(threads.empty());
  const CommentRecord r = rec(0, 0);
  EXPECT_FALSE(review_status(threads, r));
  EXPECT_TRUE(author_statuses(threads, r).empty());
  EXPECT_TRUE(thread_marked_by(threads, r).empty());
  EXPECT_FALSE(is_marked_by(threads, r, "Ann"));
  EXPECT_EQ(latest_state_record({}), nullptr);
}

TEST(ReplyThreads, RootsOfReplyChains) {
  const std::vector<CommentRecord> records{
      rec(0, 0), rec(0, 1, RecordKey{0, 0}), rec(0, 2, RecordKey{0, 1}),
      rec(1, 0, RecordKey{1, 1}), rec(1, 1, RecordKey{1, 0}),  // a cycle
      rec(2, 0, RecordKey{9, 9}),                              // a reply to an unread comment
  };
  const ReplyRoots roots = index_annotation_replies(records);
  EXPECT_EQ(roots.size(), 5u);
  EXPECT_EQ(roots.at({0, 2}), (RecordKey{0, 0}));
  EXPECT_EQ(roots.at({0, 1}), (RecordKey{0, 0}));
  EXPECT_EQ(roots.at({2, 0}), (RecordKey{9, 9}));
  const RecordKey cycle_root = roots.at({1, 0});
  EXPECT_TRUE(cycle_root == (RecordKey{1, 0}) || cycle_root == (RecordKey{1, 1}));
}

TEST(ReplyThreads, StatesBelongToTheFirstStatelessRecordUpTheChain) {
  std::vector<CommentRecord> records{
      rec(0, 0),                                               // the comment
      rec(0, 1, RecordKey{0, 0}),                              // a reply without state
      rec(0, 2, RecordKey{0, 1}, "Completed", "Ann"),          // judges the reply
      rec(0, 3, RecordKey{0, 0}, "Accepted", "Bob"),
      rec(0, 4, RecordKey{0, 3}, "Rejected", "Bob"),           // answers Bob's earlier state
      rec(0, 5, RecordKey{0, 0}, "Accepted", " Cy "),
      rec(0, 6, RecordKey{0, 5}, "Rejected", "Cy"),
      rec(0, 7, RecordKey{0, 8}, "Accepted", "Dee"),           // the pop-up below
      rec(0, 9, RecordKey{7, 7}, "Accepted", "Eve"),           // nothing there
  };
  CommentRecord popup = rec(0, 8);
  popup.subtype = "Popup";
  records.push_back(popup);
  const StateThreads threads = group_annotation_threads(records);
  ASSERT_EQ(threads.size(), 2u);
  EXPECT_EQ(threads.at({0, 1}).size(), 1u);
  EXPECT_EQ(threads.at({0, 0}).size(), 4u);
  EXPECT_EQ(review_status(threads, records[0]), "Rejected");
  const auto statuses = author_statuses(threads, records[0]);
  ASSERT_EQ(statuses.size(), 2u);
  EXPECT_EQ(statuses[0], (std::pair<std::string_view, std::string>{"Bob", "Rejected"}));
  EXPECT_EQ(statuses[1], (std::pair<std::string_view, std::string>{"Cy", "Rejected"}));
}

TEST(ReplyThreads, Checkmarks) {
  std::vector<CommentRecord> records{
      rec(0, 0),
      rec(0, 1, RecordKey{0, 0}, "Marked", "Ann"),
      rec(0, 2, RecordKey{0, 1}, "Unmarked", "Ann"),
      rec(0, 3, RecordKey{0, 0}, "Marked", " Bob"),
  };
  const StateThreads threads = group_annotation_threads(records);
  EXPECT_EQ(thread_marked_by(threads, records[0]), std::vector<std::string_view>{"Bob"});
  EXPECT_FALSE(is_marked_by(threads, records[0], "Ann"));
  EXPECT_TRUE(is_marked_by(threads, records[0], "Bob "));
  EXPECT_FALSE(review_status(threads, records[0]));
}

TEST(ReplyThreads, GroupStatusesCountOnThePrimary) {
  std::vector<CommentRecord> records{rec(0, 0), rec(0, 1, RecordKey{0, 0}),
                                     rec(0, 2, RecordKey{0, 1}, "Accepted", "Ann")};
  records[1].group_member = true;
  const auto primaries = group_primaries(records);
  EXPECT_EQ(primaries, (std::vector<std::optional<std::size_t>>{std::nullopt, 0u, std::nullopt}));
  const StateThreads threads = group_annotation_threads(records);
  EXPECT_EQ(review_status(threads, records[0]), "Accepted");
  EXPECT_FALSE(threads.contains({0, 1}));
}

TEST(ReplyThreads, GroupPrimariesFurtherThan63HopsAreNotFound) {
  for (int members : {63, 64}) {
    std::vector<CommentRecord> records{rec(0, 0)};
    for (int i = 1; i <= members; ++i) {
      records.push_back(rec(0, i, RecordKey{0, static_cast<std::uint64_t>(i - 1)}));
      records.back().group_member = true;
    }
    EXPECT_EQ(group_primaries(records).back().has_value(), members == 63) << members;
  }
}

TEST(ReplyLinks, DanglingLoopingAndCrossPageLinksAreCut) {
  CommentRecord popup = rec(0, 9);
  popup.subtype = "Popup";
  std::vector<CommentRecord> records{
      rec(0, 0),
      rec(0, 1, RecordKey{5, 5}),                      // not in the list
      rec(0, 2, RecordKey{0, 9}),                      // a pop-up
      rec(0, 3, RecordKey{0, 3}),                      // itself
      rec(0, 4, RecordKey{0, 5}),                      // A -> B
      rec(0, 5, RecordKey{0, 6}),                      // B -> C
      rec(0, 6, RecordKey{0, 5}),                      // C -> B
      rec(0, 7, RecordKey{0, 4}),                      // D -> A
      rec(1, 0, RecordKey{0, 0}),                      // a plain reply across pages
      rec(1, 1, RecordKey{0, 0}),                      // a group member across pages
      popup,
  };
  for (auto& r : records) r.in_reply_to_name = "n";
  records[9].group_member = true;
  link_annotation_replies(records);
  for (std::size_t i : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 9u}) {
    EXPECT_FALSE(records[i].in_reply_to) << i;
  }
  EXPECT_EQ(records[1].in_reply_to_name, "n");
  EXPECT_EQ(records[8].in_reply_to, (RecordKey{0, 0}));
  EXPECT_FALSE(records[9].in_reply_to_name);
}

TEST(ReplyLinks, CaretTextReplacesAnEmptyStrikeOut) {
  auto make = [](std::optional<std::string> strike_text, bool grouped) {
    CommentRecord strike = rec(0, 0);
    strike.subtype = "StrikeOut";
    strike.contents = std::move(strike_text);
    CommentRecord caret = rec(0, 1, RecordKey{0, 0});
    caret.subtype = "Caret";
    caret.contents = "new";
    caret.group_member = grouped;
    CommentRecord second = caret;
    second.index = 2;
    second.contents = "other";
    std::vector<CommentRecord> records{strike, caret, second};
    link_annotation_replies(records);
    apply_caret_replacements(records);
    return records[0].contents;
  };
  EXPECT_EQ(make("old", true), "old");
  EXPECT_EQ(make(std::nullopt, true), "new");
  EXPECT_EQ(make("", true), "new");
  EXPECT_EQ(make(std::nullopt, false), std::nullopt);
}

}  // namespace
}  // namespace pdfdrell::render
