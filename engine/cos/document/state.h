// What each thread keeps about the loads it is running: the loading stack
// that catches reference cycles, the reference and search budgets that bound
// how much one outermost load may resolve, the read set that tells the caches
// which objects a result was computed from, and the memo of indirect /Length
// values. All of it is thread-local, needs no set-up and takes no lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/cos/object.h"

namespace pdfdrell::cos {

class Document;

// The objects a loaded result was read from: ascending, distinct, at most
// kMaxDependencies long. Null means the dependencies are unknown.
using DependencyList = std::shared_ptr<const std::vector<std::uint32_t>>;

inline constexpr std::size_t kMaxLoadingStack = 32;
inline constexpr std::uint32_t kReferenceBudget = 32;
inline constexpr std::uint32_t kSearchLengthBudget = 32;
inline constexpr std::size_t kMaxReadSet = 4096;
inline constexpr std::size_t kMaxDependencies = 64;

// --- loading stack ----------------------------------------------------------

// False (nothing pushed) when the stack is full or already holds `number`.
bool push_loading_stack(std::uint32_t number);
// Drops the innermost number; the /Length memo goes when the stack empties.
void pop_loading_stack();
std::size_t loading_stack_depth();

// --- budgets ----------------------------------------------------------------

// The file part of a load, the decoding of an object stream and the security
// operations are guarded: the outermost one starts a fresh reference budget.
void enter_guarded_operation();
void leave_guarded_operation();

class GuardedOperation {
 public:
  GuardedOperation() { enter_guarded_operation(); }
  ~GuardedOperation() { leave_guarded_operation(); }
  GuardedOperation(const GuardedOperation&) = delete;
  GuardedOperation& operator=(const GuardedOperation&) = delete;
};

// One unit of the reference budget: false, and one more refusal counted, once
// kReferenceBudget units were taken in the current outermost operation.
bool take_reference_unit();
// Refusals since the outermost guarded operation began; callers compare it
// before and after to learn whether something was left unresolved.
std::uint32_t refused_reference_count();

// A value resolved under the reference budget: the value itself (borrowed),
// the object a Reference leads to (held), or a shared static Null.
class BudgetedValue {
 public:
  const Object& operator*() const noexcept { return *value_; }
  const Object* operator->() const noexcept { return value_; }

 private:
  friend BudgetedValue resolve_within_budget(const Document&, const Object&);
  BudgetedValue(const Object* value, SharedObject holder)
      : value_(value), holder_(std::move(holder)) {}
  const Object* value_;
  SharedObject holder_;
};

// Takes one unit for every call, a plain value included; refused: Null.
BudgetedValue resolve_within_budget(const Document& document, const Object& value);

// The whole-file search: the outermost one starts a fresh /Length budget.
void enter_search();
void leave_search();

// --- edited reads -----------------------------------------------------------

// Raised whenever a read is answered from the object table rather than the
// file. Only its changes matter: a result computed while it moved is never
// cached.
std::uint64_t edited_read_count();
void note_edited_read();

// --- read set ---------------------------------------------------------------

void note_object_read(std::uint32_t number);
// With the dependency field of a cached entry; a null list (unknown) loses
// the note and makes the enclosing scopes' dependencies unknown.
void note_object_read(std::uint32_t number, const DependencyList& dependencies);

struct ReadScopeStart {
  std::size_t position = 0;
  std::uint64_t omitted = 0;
};
ReadScopeStart begin_read_scope();
void end_read_scope();
// Null when the scope lost notes or read more than kMaxDependencies objects.
DependencyList collect_read_dependencies(ReadScopeStart start);

// A read scope that closes itself.
class ReadScope {
 public:
  ReadScope() : start_(begin_read_scope()) {}
  ~ReadScope() { end_read_scope(); }
  ReadScope(const ReadScope&) = delete;
  ReadScope& operator=(const ReadScope&) = delete;
  DependencyList dependencies() const { return collect_read_dependencies(start_); }

 private:
  ReadScopeStart start_;
};

// --- /Length values ---------------------------------------------------------

// The value of an indirect /Length: an Integer, or a finite whole Real
// (saturated); nothing for any other object or a failed load. Within one
// outermost load each (number, generation) is loaded once.
std::optional<std::int64_t> resolve_length_reference(const Document& document, ObjectId id);

// Resolves like resolve_length_reference until the current outermost search
// has resolved kSearchLengthBudget values, then declines.
std::optional<std::int64_t> resolve_search_length_reference(const Document& document, ObjectId id);

}  // namespace pdfdrell::cos
