// Operation helpers, notices about removed XFA content, field serial numbers
// and the script console's bounds.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "engine/cos/document.h"
#include "engine/engine/field_serials.h"
#include "engine/engine/operation_helpers.h"
#include "engine/engine/script_console.h"
#include "engine/engine/script_state.h"
#include "engine/engine/tests/fixtures.h"

namespace pdfdrell::engine {
namespace {

TEST(ChangesFormState, KindsAndNestedBatches) {
  EXPECT_FALSE(changes_form_state(EditOp(ops::RotatePages{{0}, 90})));
  EXPECT_TRUE(changes_form_state(EditOp(ops::ClearForm{})));
  EXPECT_TRUE(changes_form_state(EditOp(ops::FillField{"a", nullptr})));
  EXPECT_TRUE(changes_form_state(EditOp(ops::SetFieldScript{})));
  EXPECT_TRUE(changes_form_state(EditOp(ops::SetCalculationOrder{})));
  EXPECT_FALSE(changes_form_state(make_batch("empty", {})));
  std::vector<EditOp> inner;
  inner.emplace_back(ops::RotatePages{});
  inner.emplace_back(ops::ApplyScriptChanges{});  // "Run JavaScript"
  std::vector<EditOp> outer;
  outer.push_back(make_batch("inner", std::move(inner)));
  EXPECT_TRUE(changes_form_state(make_batch("outer", std::move(outer))));
}

TEST(HexLower, Digits) {
  const ByteVector bytes{0, 15, 160};
  EXPECT_EQ(hex_lower(bytes), "000fa0");
  EXPECT_EQ(hex_lower({}), "");
}

TEST(LinkSchemes, OnlyWebAndMail) {
  for (std::string_view yes : {"http", "https", "mailto"}) EXPECT_TRUE(is_openable_link_scheme(yes));
  for (std::string_view no : {"HTTP", "ftp", "file", "", "javascript"})
    EXPECT_FALSE(is_openable_link_scheme(no));
}

TEST(XfaNotices, WordedAndKept) {
  EXPECT_TRUE(xfa_removed_notices({}).empty());
  const std::vector<std::string> one{""};
  EXPECT_EQ(xfa_removed_notices(one), std::vector<std::string>{"XFA removed: "});
  std::vector<std::string> notices{"XFA removed: the form", "rebuilt from object headers",
                                   "XFA removed: scripts", "XFA removed:", "XFA"};
  keep_xfa_removed_notices(notices);
  EXPECT_EQ(notices, (std::vector<std::string>{"XFA removed: the form", "XFA removed: scripts"}));
}

TEST(ObjectIdsOfNumbers, GenerationFromTableOrIndex) {
  pdfdrell::testing::PdfBuilder b;
  b.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  b.object(2, "<< /Type /Pages /Kids [] /Count 0 >>");
  b.object(5, "<< >>", 3);
  b.trailer("/Root 1 0 R");
  cos::Document d = testing::open_text(b.build());
  d.delete_object(1, 0);
  const std::vector<std::uint32_t> numbers{5, 1, 77};
  const auto ids = object_ids_of_numbers(d, numbers);
  EXPECT_EQ(ids, (std::vector<cos::ObjectId>{{5, 3}, {1, 1}, {77, 0}}));
}

TEST(LayersForPrint, MappedStatesReplaceTheFlag) {
  const std::vector<LayerEntry> layers{{"A", {1, 0}, true, true}, {"B", {2, 0}, false, false}};
  std::unordered_map<cos::ObjectId, bool, ObjectIdHash> states{{{2, 0}, true}, {{9, 0}, false}};
  const auto out = layers_for_print(layers, states);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0], layers[0]);
  EXPECT_TRUE(out[1].shown);
  EXPECT_EQ(layers_for_print(layers, {}), layers);
}

TEST(UsageCategories, NamesUpToTheLimit) {
  cos::Document d = cos::Document::create();
  const std::uint32_t n = d.add_object(cos::Dictionary{});
  d.set_object(n, 0, cos::Object::new_name("Print"));
  const cos::Array entries{cos::Object::new_name("View"), cos::Object(3), cos::Object(cos::ObjectId{n, 0}),
                           cos::Object::new_name("Export")};
  std::vector<std::string> seen;
  collect_usage_categories(entries, d, 3, [&](ByteSpan name) { seen.emplace_back(as_chars(name)); });
  EXPECT_EQ(seen, (std::vector<std::string>{"View", "Print"}));
}

struct FakeOrganizeError {};
std::string message(const FakeOrganizeError&) { return "a document must keep at least one page"; }

TEST(PasteFailure, OneSentenceInsideEdit) {
  const EngineError e = paste_failure_error(FakeOrganizeError{});
  EXPECT_EQ(e.kind(), EngineError::Kind::Edit);
  EXPECT_EQ(e.text(), "the copied objects can't be pasted: a document must keep at least one page");
}

TEST(FindFieldByName, NameAndOptionalId) {
  const std::vector<FormFieldRecord> fields{{"a", {1, 0}}, {"b", {2, 0}}, {"a", {3, 0}}};
  EXPECT_EQ(find_field_by_name(fields, "a", std::nullopt), &fields[0]);
  EXPECT_EQ(find_field_by_name(fields, "a", cos::ObjectId{3, 0}), &fields[2]);
  EXPECT_EQ(find_field_by_name(fields, "a", cos::ObjectId{2, 0}), nullptr);
  EXPECT_EQ(find_field_by_name(fields, "A", std::nullopt), nullptr);
}

TEST(NthItemOnPage, SkipsOtherPages) {
  const std::vector<std::pair<std::string, std::uint64_t>> items{
      {"p0a", 0}, {"p1a", 1}, {"p0b", 0}, {"p1b", 1}};
  EXPECT_EQ(nth_item_on_page(items, 1, 1), "p1b");
  EXPECT_EQ(nth_item_on_page(items, 0, 0), "p0a");
  EXPECT_EQ(nth_item_on_page(items, 1, 2), std::nullopt);  // n equal to the page's count
}

TEST(FieldSerials, NumbersSurviveBatches) {
  FieldSerials s;
  const std::vector<cos::ObjectId> first{{10, 0}, {11, 0}, {12, 0}};
  s.refresh(first);
  EXPECT_EQ(s.serials.at(field_key({10, 0})), 1u);
  EXPECT_EQ(s.serials.at(field_key({11, 0})), 2u);
  EXPECT_EQ(s.serials.at(field_key({12, 0})), 3u);

  const std::vector<cos::ObjectId> second{{20, 0}, {8, 0}, {10, 0}, {12, 0}};
  s.refresh(second);
  EXPECT_EQ(s.serials.at(field_key({10, 0})), 1u);
  EXPECT_EQ(s.serials.at(field_key({12, 0})), 3u);
  EXPECT_FALSE(s.serials.contains(field_key({11, 0})));
  EXPECT_EQ(s.serials.at(field_key({8, 0})), 4u);
  EXPECT_EQ(s.serials.at(field_key({20, 0})), 5u);

  const std::vector<cos::ObjectId> reordered{{8, 0}, {10, 0}, {12, 0}, {20, 0}};
  s.refresh(reordered);
  EXPECT_EQ(s.keys.front(), field_key({8, 0}));
  EXPECT_EQ(s.serials.at(field_key({20, 0})), 5u);
  EXPECT_EQ(s.last_serial, 5u);

  const std::vector<cos::ObjectId> twice{{30, 0}, {30, 0}};
  s.refresh(twice);
  EXPECT_EQ(s.serials.size(), 1u);

  s.refresh({});
  EXPECT_TRUE(s.serials.empty());
  EXPECT_EQ(s.last_serial, 6u);  // later fields get numbers never used before
}

TEST(FieldSerials, LastSerialSaturates) {
  FieldSerials s;
  s.last_serial = std::numeric_limits<std::uint64_t>::max();
  const std::vector<cos::ObjectId> two{{1, 0}, {2, 0}};
  s.refresh(two);
  EXPECT_EQ(s.serials.at(field_key({1, 0})), std::numeric_limits<std::uint64_t>::max());
  EXPECT_EQ(s.serials.at(field_key({2, 0})), std::numeric_limits<std::uint64_t>::max());
}

TEST(SharedScriptState, FailureWhileHeldPoisonsTheLock) {
  SharedScriptState state;
  EXPECT_TRUE(state.with_state([](ScriptState& s) { s.field_serials.last_serial = 3; }));
  EXPECT_THROW(state.with_state([](ScriptState&) { throw std::runtime_error("x"); }),
               std::runtime_error);
  EXPECT_TRUE(state.poisoned());
  EXPECT_FALSE(state.with_state([](ScriptState& s) { s.field_serials.last_serial = 9; }));
  EXPECT_EQ(state.detached_copy(), nullptr);
}

TEST(ScriptConsole, LinesStopAtTheBoundWithOneOverflowLine) {
  ScriptConsole c;
  ScriptConsoleOutput out;
  out.lines.assign(kMaxConsoleLines + 5, "x");
  c.append(std::move(out));
  ASSERT_EQ(c.lines.size(), kMaxConsoleLines + 1);
  EXPECT_EQ(c.lines.back(), console_overflow_line());
  EXPECT_EQ(c.lines.back(),
            "more console lines were left out: the scripts printed more than 10000 lines or "
            "1048576 bytes");
  ScriptConsoleOutput more;
  more.lines = {"late"};
  c.append(std::move(more));
  EXPECT_EQ(c.lines.size(), kMaxConsoleLines + 1);  // dropped, overflow line not repeated
}

TEST(ScriptConsole, ByteBoundAndAlertsAndReportedOnceErrors) {
  ScriptConsole c;
  ScriptConsoleOutput out;
  out.lines = {std::string(kMaxConsoleBytes - 1, 'a'), "bb"};
  out.alerts.assign(kMaxScriptAlerts + 3, ScriptAlert{"hi", std::nullopt, 0, 0});
  out.errors = {"once", "plain"};
  out.reported_once = {"once"};
  c.append(std::move(out));
  EXPECT_EQ(c.lines.size(), 2u);
  EXPECT_EQ(c.lines.back(), console_overflow_line());
  EXPECT_EQ(c.alerts.size(), kMaxScriptAlerts);
  EXPECT_EQ(c.errors, (std::vector<std::string>{"once", "plain"}));

  ScriptConsoleOutput again;
  again.errors = {"once", "plain"};
  again.reported_once = {"once"};
  c.append(std::move(again));
  EXPECT_EQ(c.errors, (std::vector<std::string>{"once", "plain", "plain"}));
  EXPECT_EQ(c.reported_once, std::vector<std::string>{"once"});
}

}  // namespace
}  // namespace pdfdrell::engine
