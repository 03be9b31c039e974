#include <gtest/gtest.h>

#include <string>

#include "engine/render/inspect/fields.h"
#include "engine/render/tests/inspect_fixture.h"

namespace pdfdrell::render {
namespace {

using testing::DocSpec;
using testing::Objects;

struct Read {
  testing::Inspected d;
  std::vector<FieldSummary> fields;
  bool has_javascript = false;
};

// Fields listed in /AcroForm /Fields as `listed`; page annotations per page.
Read read(const std::string& listed, Objects objects, std::vector<std::string> annots = {""},
          std::uint64_t budget = kContextTextBudget) {
  DocSpec spec;
  spec.pages = static_cast<int>(annots.size());
  spec.catalog = "/AcroForm << /Fields [" + listed + "] >>";
  for (auto& a : annots) spec.page_extra.push_back(a.empty() ? "" : "/Annots " + a);
  spec.objects = std::move(objects);
  Read r{testing::inspect(spec), {}, false};
  if (!r.d.context) return r;
  r.d.context->text_budget = budget;
  auto catalog = r.d.source->catalog();
  read_form_fields(*r.d.context, **catalog, r.fields, r.has_javascript);
  return r;
}

std::vector<std::string> names(const Read& r) {
  std::vector<std::string> n;
  for (const auto& f : r.fields) n.push_back(f.name);
  return n;
}

TEST(FormFields, ATerminalFieldMergedWithItsWidget) {
  auto r = read("20 0 R", {{20, "<< /FT /Tx /T (name) /V (Ann) /TU (Your name) /Rect [10 20 0 5] /P 4 0 R"
                                " /Subtype /Widget >>"}},
                {"", ""});
  ASSERT_EQ(r.fields.size(), 1u);
  EXPECT_EQ(r.fields[0], (FieldSummary{1, "name", "Ann", "Your name", Rect{0, 5, 10, 20}, false,
                                       FieldSummaryKind::Text}));
}

TEST(FormFields, NamesFromTheTree) {
  auto r = read("20 0 R 30 0 R 40 0 R",
                {{20, "<< /T (a) /FT /Tx /Kids [21 0 R 22 0 R 23 0 R] >>"},
                 {21, "<< /T (b) /Parent 20 0 R /Kids [24 0 R] >>"},
                 {22, "<< /T (c) /Parent 20 0 R /Rect [0 0 1 1] >>"},
                 {23, "<< /Subtype /Widget /Parent 20 0 R /Rect [0 0 2 2] >>"},
                 {24, "<< /Subtype /Widget /Parent 21 0 R /Rect [0 0 3 3] >>"},
                 {25, "<< /Subtype /Widget /Rect [0 0 4 4] >>"},
                 // A top-level field without /T, and a kid without /T that is no widget.
                 {30, "<< /FT /Btn /Kids [31 0 R] /Rect [0 0 5 5] >>"},
                 {31, "<< /Foo 1 >>"},
                 // A field whose kid lists it back, and one that lists an ancestor.
                 {40, "<< /T (loop) /Kids [40 0 R 41 0 R] >>"},
                 {41, "<< /T (kid) /Parent 40 0 R /Kids [40 0 R] /Rect [0 0 1 1] >>"}});
  EXPECT_EQ(names(r), (std::vector<std::string>{"a.b", "a.c", "a", "", "loop.kid"}));
  EXPECT_EQ(r.fields[0].kind, FieldSummaryKind::Text);  // inherited /FT
  EXPECT_EQ(r.fields[2].rect, (Rect{0, 0, 2, 2}));
}

TEST(FormFields, AFieldListedTwiceIsReportedOnceUnderItsOwnName) {
  auto r = read("20 0 R 21 0 R", {{20, "<< /T (outer) /Kids [21 0 R] /Rect [0 0 1 1] >>"},
                                   {21, "<< /T (inner) /Rect [0 0 1 1] >>"}});
  EXPECT_EQ(names(r), (std::vector<std::string>{"outer", "inner"}));
}

TEST(FormFields, KindsAndValues) {
  struct Case {
    std::string field;
    FieldSummaryKind kind;
    std::optional<std::string> value;
  };
  const Case cases[] = {
      {"/FT /Btn /Ff 49152 /V /On", FieldSummaryKind::Radio, "On"},
      {"/FT /Btn /Ff 65536", FieldSummaryKind::PushButton, std::nullopt},
      {"/FT /Btn /Ff 30 0 R", FieldSummaryKind::CheckBox, std::nullopt},
      {"/FT /Ch /Ff 131072 /V [(One) (Two) /Three 4]", FieldSummaryKind::ComboBox, "One, Two, Three"},
      {"/FT /Ch /V []", FieldSummaryKind::ListBox, ""},
      {"/FT /Sig /V << /Type /Sig >>", FieldSummaryKind::Signature, "signed"},
      {"/FT /Tx /V << >>", FieldSummaryKind::Text, std::nullopt},
      {"/FT /Xx /V 30 0 R", FieldSummaryKind::Other, "via reference"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    auto r = read("20 0 R", {{20, "<< /T (f) /Rect [0 0 1 1] " + c.field + " >>"}, {30, "(via reference)"}});
    ASSERT_EQ(r.fields.size(), 1u);
    EXPECT_EQ(r.fields[0].kind, c.kind);
    EXPECT_EQ(r.fields[0].value, c.value);
  }
}

TEST(FormFields, ListValuesCutWhenTheBudgetRunsOut) {
  // "f" costs 1 and "f" as full name 1; "One" 3, then "Two" needs 3 + 2.
  auto r = read("20 0 R", {{20, "<< /T (f) /Rect [0 0 1 1] /V [(One) (Two)] >>"}}, {""}, 7);
  ASSERT_EQ(r.fields.size(), 1u);
  EXPECT_EQ(r.fields[0].value, "One, \xE2\x80\xA6");
}

TEST(FormFields, FieldsOverTheBudgetStillReportTheirActions) {
  auto r = read("20 0 R", {{20, "<< /T (a-long-name) /Kids [21 0 R] >>"},
                           {21, "<< /Subtype /Widget /AA << /K << /S /JavaScript >> >> >>"}},
                {""}, 4);
  EXPECT_TRUE(r.fields.empty());
  EXPECT_TRUE(r.has_javascript);
  EXPECT_TRUE(r.d.context->field_actions);
}

TEST(FormFields, PagesFromWidgetsAndAnnotationLists) {
  auto r = read("20 0 R 30 0 R",
                {{20, "<< /T (nop) /Kids [21 0 R] >>"},
                 {21, "<< /Subtype /Widget /Parent 20 0 R /Rect [0 0 1 1] >>"},
                 {30, "<< /T (int) /Subtype /Widget /P 7 /Rect [0 0 1 1] >>"}},
                {"", "[21 0 R]", "[21 0 R]"});
  ASSERT_EQ(r.fields.size(), 2u);
  EXPECT_EQ(r.fields[0].page, 1u);
  EXPECT_EQ(r.fields[1].page, 7u);
}

TEST(FormFields, ActionsOfFieldsWidgetsAndKids) {
  auto r = read("20 0 R 30 0 R 40 0 R",
                {{20, "<< /T (a) /A << /S /ResetForm >> /Rect [0 0 1 1] >>"},
                 {30, "<< /T (b) /Kids [31 0 R] >>"},
                 {31, "<< /Subtype /Widget /AA << /U << /S /Named >> >> >>"},
                 {40, "<< /T (c) /AA << /U << /Type /NotAnAction >> >> /Rect [0 0 1 1] >>"}});
  ASSERT_EQ(r.fields.size(), 3u);
  EXPECT_TRUE(r.fields[0].has_actions);
  EXPECT_TRUE(r.fields[1].has_actions);
  EXPECT_FALSE(r.fields[2].has_actions);
  EXPECT_TRUE(r.has_javascript);
}

TEST(FormFields, WidgetsThatNoListedTreeReaches) {
  auto r = read("", {{20, "<< /Subtype /Widget /FT /Tx /T (lonely) /Rect [0 0 1 1] >>"},
                     {21, "<< /T (parent) /FT /Tx /Kids [22 0 R 23 0 R] >>"},
                     {22, "<< /Subtype /Widget /Parent 21 0 R /Rect [0 0 1 1] >>"},
                     {23, "<< /Subtype /Widget /Parent 21 0 R /Rect [0 0 2 2] >>"},
                     {24, "<< /Subtype /Widget /Parent 25 0 R >>"},
                     {25, "<< /T (x) /Parent 24 0 R >>"},
                     {26, "<< /Subtype /Widget /Rect [0 0 1 1] >>"}},
                {"[20 0 R 22 0 R 23 0 R 24 0 R 26 0 R << /Subtype /Widget /FT /Tx /T (direct) >>]"});
  EXPECT_EQ(names(r), (std::vector<std::string>{"lonely", "parent"}));
  EXPECT_EQ(r.fields[1].page, 0u);
}

TEST(FormFields, LongParentChainsAddNoField) {
  Objects objects{{20, "<< /Subtype /Widget /FT /Tx /Parent 21 0 R >>"}};
  for (int i = 0; i < 70; ++i) {
    objects.emplace_back(21 + i, "<< /T (p" + std::to_string(i) + ") /Parent " + std::to_string(22 + i) + " 0 R >>");
  }
  objects.emplace_back(91, "<< /T (root) >>");
  auto r = read("", objects, {"[20 0 R]"});
  EXPECT_TRUE(r.fields.empty());
}

TEST(FormFields, DeepTreesAreCut) {
  // Each node has a titled kid and a widget; depths 0 to 32 are walked.
  Objects objects;
  for (int i = 0; i < 40; ++i) {
    objects.emplace_back(20 + i, "<< /T (n) /Parent " + std::to_string(19 + i) + " 0 R /Kids [" +
                                     std::to_string(21 + i) + " 0 R " + std::to_string(100 + i) + " 0 R] >>");
    objects.emplace_back(100 + i, "<< /Subtype /Widget /Parent " + std::to_string(20 + i) + " 0 R >>");
  }
  objects.emplace_back(60, "<< /T (leaf) /Parent 59 0 R /Rect [0 0 1 1] >>");
  auto r = read("20 0 R", objects);
  ASSERT_EQ(r.fields.size(), 33u);
  EXPECT_EQ(std::count(r.fields[0].name.begin(), r.fields[0].name.end(), '.'), 32);
  EXPECT_EQ(r.fields[32].name, "n");
}

}  // namespace
}  // namespace pdfdrell::render
