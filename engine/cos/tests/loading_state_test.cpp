#include "engine/cos/document/state.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>

#include "engine/cos/document.h"
#include "engine/cos/document/objects.h"
#include "engine/cos/tests/document_fixtures.h"

namespace pdfdrell::cos {
namespace {

TEST(LoadingState, StackRefusesRepeatsAndDepth33) {
  for (std::uint32_t n = 1; n <= 32; ++n) ASSERT_TRUE(push_loading_stack(n));
  EXPECT_FALSE(push_loading_stack(33));  // full, though 33 is new
  pop_loading_stack();
  EXPECT_FALSE(push_loading_stack(5));   // already loading
  EXPECT_TRUE(push_loading_stack(33));
  for (int i = 0; i < 32; ++i) pop_loading_stack();
  EXPECT_EQ(loading_stack_depth(), 0u);
  pop_loading_stack();  // popping an empty stack is harmless
}

TEST(LoadingState, ReadScopesCollectDependencies) {
  note_object_read(7);  // no scope open: nothing happens
  {
    ReadScope outer;
    note_object_read(3);
    {
      ReadScope inner;
      note_object_read(9);
      note_object_read(3);
      EXPECT_EQ(*inner.dependencies(), (std::vector<std::uint32_t>{3, 9}));
    }
    // What the inner scope read belongs to the outer one as well.
    auto deps = outer.dependencies();
    ASSERT_TRUE(deps);
    EXPECT_EQ(*deps, (std::vector<std::uint32_t>{3, 9}));

    // A cached entry's dependencies come along with its number.
    auto cached = std::make_shared<const std::vector<std::uint32_t>>(std::vector<std::uint32_t>{20, 21});
    note_object_read(11, cached);
    EXPECT_EQ(*outer.dependencies(), (std::vector<std::uint32_t>{3, 9, 11, 20, 21}));
  }
  {
    ReadScope scope;
    note_object_read(1, nullptr);  // unknown dependencies make the scope's unknown
    EXPECT_FALSE(scope.dependencies());
  }

  struct Case {
    std::uint32_t distinct;
    bool known;
  };
  for (Case c : {Case{64, true}, Case{65, false}}) {
    SCOPED_TRACE(c.distinct);
    ReadScope scope;
    for (std::uint32_t n = 0; n < c.distinct; ++n) note_object_read(n);
    EXPECT_EQ(scope.dependencies() != nullptr, c.known);
  }
  {
    // 4096 notes of few numbers: the set overflows and the list is unknown.
    ReadScope scope;
    for (int i = 0; i < 4096; ++i) note_object_read(static_cast<std::uint32_t>(i % 3));
    EXPECT_TRUE(scope.dependencies());
    note_object_read(1);
    EXPECT_FALSE(scope.dependencies());
  }
  {
    ReadScope fresh;  // the set was emptied when the last scope closed
    EXPECT_EQ(*fresh.dependencies(), std::vector<std::uint32_t>{});
  }
}

TEST(LoadingState, ReferenceBudgetPerOutermostOperation) {
  Document d = Document::create();
  const Object plain(5);
  {
    GuardedOperation outer;
    for (int i = 0; i < 32; ++i) ASSERT_EQ(*resolve_within_budget(d, plain), plain);
    const std::uint32_t refused = refused_reference_count();
    {
      GuardedOperation nested;  // not outermost: no fresh budget
      EXPECT_TRUE(resolve_within_budget(d, plain)->is_null());
    }
    EXPECT_EQ(refused_reference_count(), refused + 1);
  }
  GuardedOperation next;
  EXPECT_EQ(refused_reference_count(), 0u);
  EXPECT_EQ(*resolve_within_budget(d, Object(ObjectId{2, 0})),
            *d.objects.at(2).object);  // a reference is resolved
}

TEST(LoadingState, LengthValues) {
  Document d = Document::create();
  struct Case {
    const char* name;
    Object value;
    std::optional<std::int64_t> expected;
  };
  const Case cases[] = {
      {"negative integer", Object(-5), -5},
      {"whole real", Object(12.0), 12},
      {"fraction", Object(12.5), std::nullopt},
      {"infinity", Object(std::numeric_limits<double>::infinity()), std::nullopt},
      {"huge real saturates", Object(1e300), std::numeric_limits<std::int64_t>::max()},
      {"name", Object(Name("Foo")), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    d.set_object(10, 0, c.value);
    EXPECT_EQ(resolve_length_reference(d, ObjectId{10, 0}), c.expected);
  }
  EXPECT_EQ(resolve_length_reference(d, ObjectId{10, 3}), std::nullopt);  // no such generation
  const std::uint64_t before = edited_read_count();
  resolve_length_reference(d, ObjectId{10, 0});
  EXPECT_GT(edited_read_count(), before);  // answered from the object table
}

TEST(LoadingState, StateIsPerThread) {
  ASSERT_TRUE(push_loading_stack(1));
  bool other_could_push = false;
  std::thread t([&] {
    other_could_push = push_loading_stack(1);
    pop_loading_stack();
  });
  t.join();
  EXPECT_TRUE(other_could_push);
  pop_loading_stack();
}

}  // namespace
}  // namespace pdfdrell::cos
