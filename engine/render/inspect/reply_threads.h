// Comment conversations: which comment a reply belongs to, and the review
// states and checkmarks given on a comment, by reviewer. Pure computation over
// records already read.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/render/inspect/comment_record.h"

namespace pdfdrell::render {

// Every key with an in-reply-to link, to the key at the top of its chain.
using ReplyRoots = std::unordered_map<RecordKey, RecordKey, RecordKeyHash>;
// A comment's key to its state records, in list order (pointers into the list).
using StateThreads = std::unordered_map<RecordKey, std::vector<const CommentRecord*>, RecordKeyHash>;

ReplyRoots index_annotation_replies(const std::vector<CommentRecord>& records);
StateThreads group_annotation_threads(const std::vector<CommentRecord>& records);
// Per record, the index of the record that heads its /RT /Group.
std::vector<std::optional<std::size_t>> group_primaries(const std::vector<CommentRecord>& records);

// The record of the list that no record of the list answers (the later one).
const CommentRecord* latest_state_record(const std::vector<const CommentRecord*>& records);

using AuthorGroups = std::vector<std::pair<std::string_view, std::vector<const CommentRecord*>>>;
// The key's state records grouped by trimmed author: checkmarks only, or
// review states only.
AuthorGroups states_by_author(const StateThreads& threads, const RecordKey& key, bool checkmarks);

std::optional<std::string> review_status(const StateThreads& threads, const CommentRecord& record);
std::vector<std::pair<std::string_view, std::string>> author_statuses(const StateThreads& threads,
                                                                      const CommentRecord& record);
std::vector<std::string_view> thread_marked_by(const StateThreads& threads, const CommentRecord& record);
bool is_marked_by(const StateThreads& threads, const CommentRecord& record, std::string_view author);

// Keeps an in-reply-to link only when it leads without a cycle to a record
// of the list; cuts group members' links to another page.
void link_annotation_replies(std::vector<CommentRecord>& records);
// Gives a StrikeOut that heads a group and has no text the text of its Caret.
void apply_caret_replacements(std::vector<CommentRecord>& records);

}  // namespace pdfdrell::render
