#include "engine/render/inspect/reply_threads.h"

#include <unordered_set>

#include "engine/render/inspect/text.h"

namespace pdfdrell::render {
namespace {

using KeySet = std::unordered_set<RecordKey, RecordKeyHash>;

bool is_checkmark(const std::optional<std::string>& state) {
  return state && (*state == "Marked" || *state == "Unmarked");
}

std::string_view author_of(const CommentRecord& record) {
  return record.author ? trim_white_space(*record.author) : std::string_view();
}

const std::vector<const CommentRecord*>& thread_of(const StateThreads& threads, const RecordKey& key) {
  static const std::vector<const CommentRecord*> kNone;
  auto it = threads.find(key);
  return it == threads.end() ? kNone : it->second;
}

}  // namespace

ReplyRoots index_annotation_replies(const std::vector<CommentRecord>& records) {
  std::unordered_map<RecordKey, RecordKey, RecordKeyHash> parent;
  for (const CommentRecord& r : records) {
    if (r.in_reply_to) parent[r.key()] = *r.in_reply_to;
  }
  ReplyRoots roots;
  for (const auto& [start, unused] : parent) {
    std::vector<RecordKey> chain;
    KeySet passed;
    RecordKey current = start;
    RecordKey root;
    while (true) {
      if (auto known = roots.find(current); known != roots.end()) {
        root = known->second;
        break;
      }
      auto up = parent.find(current);
      if (up == parent.end()) {
        root = current;
        break;
      }
      if (passed.contains(current)) {
        root = up->second;
        break;
      }
      chain.push_back(current);
      passed.insert(current);
      current = up->second;
    }
    for (const RecordKey& key : chain) roots[key] = root;
  }
  return roots;
}

std::vector<std::optional<std::size_t>> group_primaries(const std::vector<CommentRecord>& records) {
  std::unordered_map<RecordKey, std::size_t, RecordKeyHash> first;
  for (std::size_t i = 0; i < records.size(); ++i) first.try_emplace(records[i].key(), i);
  const auto is_member = [](const CommentRecord& r) { return r.group_member && r.in_reply_to; };
  std::vector<std::optional<std::size_t>> primaries(records.size());
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (!is_member(records[i])) continue;
    std::size_t current = i;
    for (int hops = 1; hops < 64; ++hops) {
      auto it = first.find(*records[current].in_reply_to);
      if (it == first.end()) break;
      current = it->second;
      if (!is_member(records[current])) {
        primaries[i] = current;
        break;
      }
    }
  }
  return primaries;
}

StateThreads group_annotation_threads(const std::vector<CommentRecord>& records) {
  std::unordered_map<RecordKey, const CommentRecord*, RecordKeyHash> lookup;
  for (const CommentRecord& r : records) {
    if (r.subtype != "Popup") lookup[r.key()] = &r;
  }
  std::unordered_map<RecordKey, RecordKey, RecordKeyHash> group;
  const auto primaries = group_primaries(records);
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (primaries[i]) group[records[i].key()] = records[*primaries[i]].key();
  }

  std::unordered_map<RecordKey, std::optional<RecordKey>, RecordKeyHash> cache;
  StateThreads threads;
  for (const CommentRecord& r : records) {
    if (!r.state || !r.in_reply_to) continue;
    std::vector<RecordKey> chain{r.key()};
    KeySet passed{r.key()};
    RecordKey current = *r.in_reply_to;
    std::optional<RecordKey> thread;
    while (true) {
      if (auto cached = cache.find(current); cached != cache.end()) {
        thread = cached->second;
        break;
      }
      auto found = lookup.find(current);
      if (found == lookup.end()) break;
      const CommentRecord& target = *found->second;
      if (!target.state) {
        thread = current;
        break;
      }
      if (passed.contains(current)) break;
      chain.push_back(current);
      passed.insert(current);
      if (!target.in_reply_to) break;
      current = *target.in_reply_to;
    }
    for (const RecordKey& key : chain) cache[key] = thread;
    if (!thread) continue;
    if (auto g = group.find(*thread); g != group.end()) thread = g->second;
    threads[*thread].push_back(&r);
  }
  return threads;
}

const CommentRecord* latest_state_record(const std::vector<const CommentRecord*>& records) {
  if (records.empty()) return nullptr;
  KeySet answered;
  for (const CommentRecord* r : records) {
    if (r->in_reply_to) answered.insert(*r->in_reply_to);
  }
  if (answered.empty()) return records.back();
  for (auto it = records.rbegin(); it != records.rend(); ++it) {
    if (!answered.contains((*it)->key())) return *it;
  }
  return nullptr;
}

AuthorGroups states_by_author(const StateThreads& threads, const RecordKey& key, bool checkmarks) {
  AuthorGroups groups;
  for (const CommentRecord* r : thread_of(threads, key)) {
    if (is_checkmark(r->state) != checkmarks) continue;
    const std::string_view author = author_of(*r);
    auto it = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.first == author; });
    if (it == groups.end()) {
      groups.emplace_back(author, std::vector<const CommentRecord*>{r});
    } else {
      it->second.push_back(r);
    }
  }
  return groups;
}

std::optional<std::string> review_status(const StateThreads& threads, const CommentRecord& record) {
  const auto& list = thread_of(threads, record.key());
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    if ((*it)->state && !is_checkmark((*it)->state)) return (*it)->state;
  }
  return std::nullopt;
}

std::vector<std::pair<std::string_view, std::string>> author_statuses(const StateThreads& threads,
                                                                      const CommentRecord& record) {
  std::vector<std::pair<std::string_view, std::string>> statuses;
  for (const auto& [author, group] : states_by_author(threads, record.key(), false)) {
    const CommentRecord* latest = latest_state_record(group);
    if (latest && latest->state) statuses.emplace_back(author, *latest->state);
  }
  return statuses;
}

std::vector<std::string_view> thread_marked_by(const StateThreads& threads, const CommentRecord& record) {
  std::vector<std::string_view> authors;
  for (const auto& [author, group] : states_by_author(threads, record.key(), true)) {
    const CommentRecord* latest = latest_state_record(group);
    if (latest && latest->state == "Marked") authors.push_back(author);
  }
  return authors;
}

bool is_marked_by(const StateThreads& threads, const CommentRecord& record, std::string_view author) {
  const std::string_view wanted = trim_white_space(author);
  std::vector<const CommentRecord*> marks;
  for (const CommentRecord* r : thread_of(threads, record.key())) {
    if (is_checkmark(r->state) && author_of(*r) == wanted) marks.push_back(r);
  }
  const CommentRecord* latest = latest_state_record(marks);
  return latest && latest->state == "Marked";
}

void link_annotation_replies(std::vector<CommentRecord>& records) {
  std::unordered_map<RecordKey, std::size_t, RecordKeyHash> positions;
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (records[i].subtype != "Popup") positions[records[i].key()] = i;
  }
  const std::size_t n = records.size();
  std::vector<std::optional<std::size_t>> parent(n);
  for (std::size_t p = 0; p < n; ++p) {
    if (!records[p].in_reply_to) continue;
    auto it = positions.find(*records[p].in_reply_to);
    if (it != positions.end() && it->second != p) parent[p] = it->second;
  }
  enum class Chain : unsigned char { Unknown, Sound, Broken };
  std::vector<Chain> state(n, Chain::Unknown);
  std::vector<char> on_path(n, 0);
  for (std::size_t p = 0; p < n; ++p) {
    if (state[p] != Chain::Unknown) continue;
    std::vector<std::size_t> path;
    Chain result;
    std::size_t q = p;
    while (true) {
      if (state[q] != Chain::Unknown) {
        result = state[q];
        break;
      }
      if (on_path[q]) {
        result = Chain::Broken;
        break;
      }
      if (!parent[q]) {
        path.push_back(q);
        result = Chain::Sound;
        break;
      }
      path.push_back(q);
      on_path[q] = 1;
      q = *parent[q];
    }
    for (std::size_t k : path) {
      state[k] = result;
      on_path[k] = 0;
    }
  }
  for (std::size_t p = 0; p < n; ++p) {
    if (!parent[p] || state[p] == Chain::Broken) records[p].in_reply_to.reset();
  }
  for (CommentRecord& r : records) {
    if (r.group_member && r.in_reply_to && r.in_reply_to->page != r.page) {
      r.in_reply_to.reset();
      r.in_reply_to_name.reset();
    }
  }
}

void apply_caret_replacements(std::vector<CommentRecord>& records) {
  const bool any = std::any_of(records.begin(), records.end(),
                               [](const CommentRecord& r) { return r.group_member && r.in_reply_to; });
  if (!any) return;
  const auto primaries = group_primaries(records);
  std::unordered_map<std::size_t, std::string> claims;
  for (std::size_t i = 0; i < records.size(); ++i) {
    const CommentRecord& r = records[i];
    if (r.subtype != "Caret" || !r.contents || r.contents->empty() || !primaries[i]) continue;
    const std::size_t h = *primaries[i];
    const CommentRecord& head = records[h];
    if (head.subtype != "StrikeOut" || (head.contents && !head.contents->empty())) continue;
    claims.try_emplace(h, *r.contents);
  }
  for (auto& [h, text] : claims) records[h].contents = std::move(text);
}

}  // namespace pdfdrell::render
