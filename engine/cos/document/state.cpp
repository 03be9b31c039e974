#include "engine/cos/document/state.h"

#include <algorithm>
#include <limits>
#include <unordered_map>

#include "engine/cos/document.h"
#include "engine/cos/document/objects.h"

namespace pdfdrell::cos {
namespace {

struct LengthMemoEntry {
  std::optional<std::int64_t> value;
  bool edited = false;
  DependencyList dependencies;
};

constexpr std::uint32_t kSaturated32 = std::numeric_limits<std::uint32_t>::max();
constexpr std::uint64_t kSaturated64 = std::numeric_limits<std::uint64_t>::max();

struct LoadingState {
  std::vector<std::uint32_t> stack;
  std::uint32_t load_depth = 0;
  std::uint32_t budget_used = 0;
  std::uint32_t refused = 0;
  std::uint32_t search_depth = 0;
  std::uint32_t search_budget_used = 0;
  std::uint64_t edited_reads = 0;
  std::vector<std::uint32_t> read_set;
  std::uint32_t scopes = 0;
  std::uint64_t omitted = 0;
  std::unordered_map<ObjectId, LengthMemoEntry> length_memo;  // keyed: see object_id.h
};

LoadingState& state() {
  thread_local LoadingState s;
  return s;
}

void raise_omitted(LoadingState& s) {
  if (s.omitted != kSaturated64) ++s.omitted;
}

std::optional<std::int64_t> length_value(const Object& o) {
  if (auto i = o.as_integer()) return i;
  if (auto r = o.as_real()) return whole_real_to_integer(*r);
  return std::nullopt;
}

}  // namespace

bool push_loading_stack(std::uint32_t number) {
  LoadingState& s = state();
  if (s.stack.size() >= kMaxLoadingStack) return false;
  if (std::find(s.stack.begin(), s.stack.end(), number) != s.stack.end()) return false;
  if (s.stack.capacity() < kMaxLoadingStack) s.stack.reserve(kMaxLoadingStack);
  s.stack.push_back(number);
  return true;
}

void pop_loading_stack() {
  LoadingState& s = state();
  if (!s.stack.empty()) s.stack.pop_back();
  if (s.stack.empty() && !s.length_memo.empty()) s.length_memo.clear();
}

std::size_t loading_stack_depth() { return state().stack.size(); }

void enter_guarded_operation() {
  LoadingState& s = state();
  if (s.load_depth == 0) {
    s.budget_used = 0;
    s.refused = 0;
  }
  if (s.load_depth != kSaturated32) ++s.load_depth;
}

void leave_guarded_operation() {
  LoadingState& s = state();
  if (s.load_depth != 0) --s.load_depth;
}

bool take_reference_unit() {
  LoadingState& s = state();
  if (s.budget_used < kReferenceBudget) {
    ++s.budget_used;
    return true;
  }
  if (s.refused != kSaturated32) ++s.refused;
  return false;
}

std::uint32_t refused_reference_count() { return state().refused; }

BudgetedValue resolve_within_budget(const Document& document, const Object& value) {
  static const Object kNull;
  if (!take_reference_unit()) return BudgetedValue(&kNull, nullptr);
  if (!value.is_reference()) return BudgetedValue(&value, nullptr);
  SharedObject resolved = resolve_reference(document, value);
  const Object* p = resolved.get();
  return BudgetedValue(p, std::move(resolved));
}

void enter_search() {
  LoadingState& s = state();
  if (s.search_depth == 0) s.search_budget_used = 0;
  if (s.search_depth != kSaturated32) ++s.search_depth;
}

void leave_search() {
  LoadingState& s = state();
  if (s.search_depth != 0) --s.search_depth;
}

std::uint64_t edited_read_count() { return state().edited_reads; }

void note_edited_read() {
  // Only changes are compared, so wrapping around would be harmless; it is
  // unreachable in practice anyway.
  ++state().edited_reads;
}

void note_object_read(std::uint32_t number) {
  LoadingState& s = state();
  if (s.scopes == 0) return;
  if (s.read_set.size() >= kMaxReadSet) {
    raise_omitted(s);
    return;
  }
  s.read_set.push_back(number);
}

void note_object_read(std::uint32_t number, const DependencyList& dependencies) {
  LoadingState& s = state();
  if (s.scopes == 0) return;
  if (!dependencies) {
    raise_omitted(s);
    return;
  }
  const std::size_t extra = dependencies->size();
  if (extra >= kMaxReadSet || s.read_set.size() + extra >= kMaxReadSet) {
    raise_omitted(s);
    return;
  }
  s.read_set.push_back(number);
  s.read_set.insert(s.read_set.end(), dependencies->begin(), dependencies->end());
}

ReadScopeStart begin_read_scope() {
  LoadingState& s = state();
  if (s.scopes != kSaturated32) ++s.scopes;
  return {s.read_set.size(), s.omitted};
}

void end_read_scope() {
  LoadingState& s = state();
  if (s.scopes != 0) --s.scopes;
  if (s.scopes == 0) s.read_set.clear();
}

DependencyList collect_read_dependencies(ReadScopeStart start) {
  LoadingState& s = state();
  if (s.omitted != start.omitted) return nullptr;
  // Most loads read nothing else: they share one empty list instead of
  // allocating their own.
  if (start.position >= s.read_set.size()) {
    static const DependencyList kNone = std::make_shared<const std::vector<std::uint32_t>>();
    return kNone;
  }
  std::vector<std::uint32_t> numbers;
  if (start.position < s.read_set.size())
    numbers.assign(s.read_set.begin() + static_cast<std::ptrdiff_t>(start.position),
                   s.read_set.end());
  std::sort(numbers.begin(), numbers.end());
  numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
  if (numbers.size() > kMaxDependencies) return nullptr;
  return std::make_shared<const std::vector<std::uint32_t>>(std::move(numbers));
}

std::optional<std::int64_t> resolve_length_reference(const Document& document, ObjectId id) {
  if (document.objects.contains(id.number)) note_edited_read();
  LoadingState& s = state();
  const bool inside_load = !s.stack.empty();
  if (inside_load) {
    auto it = s.length_memo.find(id);
    if (it != s.length_memo.end()) {
      if (it->second.edited) note_edited_read();
      // Copy out first: noting may not touch the memo, but keep the borrow short.
      const DependencyList deps = it->second.dependencies;
      const std::optional<std::int64_t> value = it->second.value;
      note_object_read(id.number, deps);
      return value;
    }
  }
  note_object_read(id.number);
  const std::uint64_t edited_before = edited_read_count();
  const ReadScopeStart start = begin_read_scope();
  std::optional<std::int64_t> value;
  if (auto loaded = load_object(document, id.number, id.generation)) value = length_value(**loaded);
  if (inside_load) {
    LengthMemoEntry entry{value, edited_read_count() != edited_before,
                          collect_read_dependencies(start)};
    // The load above may have emptied the memo when its own stack unwound;
    // the stack is still non-empty here, so the entry stays until it does.
    state().length_memo.insert_or_assign(id, std::move(entry));
  }
  end_read_scope();
  return value;
}

std::optional<std::int64_t> resolve_search_length_reference(const Document& document, ObjectId id) {
  LoadingState& s = state();
  if (s.search_budget_used >= kSearchLengthBudget) return std::nullopt;
  ++s.search_budget_used;
  return resolve_length_reference(document, id);
}

}  // namespace pdfdrell::cos
