#include <gtest/gtest.h>

#include <string>

#include "engine/render/inspect/annotations.h"
#include "engine/render/inspect/link_target.h"
#include "engine/render/inspect/report.h"
#include "engine/render/tests/inspect_fixture.h"

namespace pdfdrell::render {
namespace {

using testing::DocSpec;
using testing::Objects;

struct Pass {
  testing::Inspected d;
  DocumentReport report;
  std::uint64_t budget = 16777216;
};

Pass run(std::vector<std::string> page_annots, Objects objects, std::optional<std::string> base = {},
         std::string catalog = "") {
  DocSpec spec;
  spec.pages = static_cast<int>(page_annots.size());
  for (auto& a : page_annots) spec.page_extra.push_back(a.empty() ? "" : "/Annots " + a);
  spec.objects = std::move(objects);
  spec.catalog = std::move(catalog);
  Pass p{testing::inspect(spec), {}, 16777216};
  p.report.base_uri = std::move(base);
  if (p.d.context) inspect_annotations(*p.d.context, p.report, p.budget);
  return p;
}

std::vector<RecordKey> keys(const DocumentReport& r) {
  std::vector<RecordKey> k;
  for (const auto& a : r.annotations) k.push_back(a.key());
  return k;
}

TEST(AnnotationPass, SharedArraysAndRepeatedAnnotationsAreReadOnce) {
  auto p = run({"30 0 R", "30 0 R", "[21 0 R 22 0 R]"},
               {{30, "[20 0 R 20 0 R 21 0 R]"},
                {20, "<< /Subtype /Text /Rect [0 0 1 1] >>"},
                {21, "<< /Subtype /Square /Rect [0 0 1 1] >>"},
                {22, "<< /Subtype /Circle /Rect [0 0 1 1] >>"}});
  EXPECT_EQ(keys(p.report), (std::vector<RecordKey>{{0, 0}, {0, 2}, {2, 1}}));
}

TEST(AnnotationPass, TypesAndSubtypesThatAreSkipped) {
  auto p = run({"[20 0 R 21 0 R 22 0 R 23 0 R 24 0 R 25 0 R 26 0 R << /Subtype /Ink >> 5]"},
               {{20, "<< /Type /XObject /Subtype /Text >>"},
                {21, "<< /Type null /Subtype /Text >>"},
                {22, "<< /Type /Annot /Subtype /Widget >>"},
                {23, "<< /Type 99 0 R /Subtype /Unknown >>"},
                {24, "<< /Type /Annot >>"},
                {25, "<< /Subtype /Popup >>"},
                {26, "stream:/Subtype /Square|x"}});
  EXPECT_EQ(keys(p.report), (std::vector<RecordKey>{{0, 1}, {0, 3}, {0, 6}, {0, 7}}));
  EXPECT_EQ(p.report.annotations[1].subtype, "Unknown");
}

TEST(AnnotationPass, RecordsAreSortedByPageThenTopEdge) {
  auto p = run({"[20 0 R 21 0 R]", "[22 0 R 23 0 R 24 0 R]"},
               {{20, "<< /Subtype /Text /Rect [0 0 10 100] >>"},
                {21, "<< /Subtype /Text /Rect [0 0 10 50] >>"},
                {22, "<< /Subtype /Text /Rect [0 0 10 300] >>"},
                {23, "<< /Subtype /Text /Rect [0 0 10 700] >>"},
                {24, "<< /Subtype /Text /Rect [0 0 10 300] >>"}});
  EXPECT_EQ(keys(p.report), (std::vector<RecordKey>{{0, 0}, {0, 1}, {1, 1}, {1, 0}, {1, 2}}));
}

TEST(AnnotationPass, RepliesAcrossTheDocument) {
  auto p = run({"[20 0 R]", "[21 0 R 22 0 R]"},
               {{20, "<< /Subtype /Text /NM (root) >>"},
                {21, "<< /Subtype /Text /IRT 20 0 R >>"},
                {22, "<< /Subtype /Text /IRT 30 0 R >>"},
                {30, "<< /Subtype /Text /NM (unlisted) >>"}});
  ASSERT_EQ(p.report.annotations.size(), 3u);
  EXPECT_EQ(p.report.annotations[1].in_reply_to, (RecordKey{0, 0}));
  EXPECT_FALSE(p.report.annotations[2].in_reply_to);
  EXPECT_EQ(p.report.annotations[2].in_reply_to_name, "unlisted");
}

TEST(AnnotationPass, Links) {
  auto p = run({"[20 0 R 21 0 R 22 0 R 23 0 R 24 0 R 25 0 R 26 0 R]", ""},
               {{20, "<< /Subtype /Link /Rect [0 0 100 100] /Dest [4 0 R /Fit] >>"},
                {21, "<< /Subtype /Link /Rect [0 0 100 100] /Dest (unknown) /A << /S /URI /URI (x) >> >>"},
                {22, "<< /Subtype /Link /Rect [0 0 100 100] /A << /S /URI /URI (page.html) >> >>"},
                {23, "<< /Subtype /Link /A << /S /URI /URI (norect) >> >>"},
                {24, "<< /Subtype /Link /Rect [0 0 100 100] /A << /S /JavaScript /JS (1) >>"
                     " /QuadPoints [0 0 10 0 10 10 0 10] >>"},
                {25, "<< /Subtype /Link /Rect [0 0 100 100] /A << /S /GoTo >> >>"},
                {26, "<< /Subtype /Link /Rect [0 0 10 10] /Dest [3 0 R] /QuadPoints [0 0 20 0 20 20 0 20] >>"}},
               "http://example.org/docs/a.pdf");
  const auto& links = p.report.links;
  ASSERT_EQ(links.size(), 4u);
  EXPECT_EQ(links[0].target, ActionSummary(ActionGoTo{{1, ViewFit{}}}));
  EXPECT_EQ(links[1].target, ActionSummary(ActionUri{"http://example.org/docs/page.html"}));
  EXPECT_EQ(links[2].target, ActionSummary(ActionOther{"JavaScript"}));
  EXPECT_EQ(links[2].quads, (std::vector<Quad>{{0, 0, 10, 0, 10, 10, 0, 10}}));
  EXPECT_EQ(links[2].index, 4u);
  EXPECT_TRUE(links[3].quads.empty());  // outside the rect
  EXPECT_TRUE(p.report.has_javascript);
  EXPECT_TRUE(p.report.annotations.empty());

  auto relative = run({"[20 0 R]"}, {{20, "<< /Subtype /Link /Rect [0 0 1 1] /A << /S /URI /URI (page.html) >> >>"}});
  ASSERT_EQ(relative.report.links.size(), 1u);
  EXPECT_EQ(relative.report.links[0].target, ActionSummary(ActionUri{"page.html"}));
  EXPECT_FALSE(relative.report.has_javascript);
}

TEST(AnnotationPass, FileAttachments) {
  auto p = run({"[20 0 R 21 0 R 22 0 R 23 0 R]"},
               {{20, "<< /Subtype /FileAttachment /FS (external.pdf) /Contents (Budget) >>"},
                {21, "<< /Subtype /FileAttachment /FS (external.pdf) >>"},
                {22, "<< /Subtype /FileAttachment /FS << /UF (data.csv) /Desc (numbers) /EF << /F 30 0 R >> >> >>"},
                {23, "<< /Subtype /FileAttachment >>"},
                {30, "stream:/Params << /Size 77 >>|abc"}});
  const auto& a = p.report.attachments;
  ASSERT_EQ(a.size(), 3u);
  EXPECT_EQ(a[0], (AttachmentRecord{std::nullopt, "Budget", std::nullopt, AnnotationLocation{0, 0}, false}));
  EXPECT_EQ(a[1].name, "attachment");
  EXPECT_EQ(a[2], (AttachmentRecord{77, "data.csv", "numbers", AnnotationLocation{0, 2}, true}));
  EXPECT_EQ(p.report.annotations.size(), 4u);
}

TEST(AnnotationPass, TheRecordLimitStopsRecordsButNotLinksOrAttachments) {
  const std::string big = "(" + std::string(33 << 20, 'x') + ")";
  auto p = run({"[20 0 R 21 0 R 22 0 R 23 0 R 24 0 R]"},
               {{20, "<< /Subtype /Text /Contents " + big + " >>"},
                {21, "<< /Subtype /Text /Contents " + big + " >>"},
                {22, "<< /Subtype /Text >>"},
                {23, "<< /Subtype /Link /Rect [0 0 1 1] /Dest [3 0 R] >>"},
                {24, "<< /Subtype /FileAttachment /FS (f.txt) >>"}});
  EXPECT_EQ(keys(p.report), (std::vector<RecordKey>{{0, 0}}));
  EXPECT_EQ(p.report.links.size(), 1u);
  EXPECT_EQ(p.report.attachments.size(), 1u);
}

TEST(LinkTargets, Quads) {
  const Rect rect{0, 0, 10, 10};
  using V = std::vector<std::optional<float>>;
  EXPECT_EQ(link_quads(V{0, 0, 10, 0, 10, 10, 0, 10.005f}, rect).size(), 1u);
  EXPECT_TRUE(link_quads(V{0, 0, 10, 0, 10, 10, 0, 10.02f}, rect).empty());
  EXPECT_TRUE(link_quads(V{0, 0, 10, 0, 10, 10, 0}, rect).empty());
  EXPECT_TRUE(link_quads(V{0, 0, 10, 0, 10, 10, 0, std::nullopt}, rect).empty());
  EXPECT_TRUE(link_quads(V{}, rect).empty());
  EXPECT_TRUE(link_quads(V(8200, 1.0f), rect).empty());
  EXPECT_EQ(link_quads(V(8192, 1.0f), rect).size(), 1024u);
}

TEST(LinkTargets, RelativeAddresses) {
  struct Case {
    std::optional<std::string_view> base;
    std::string_view uri;
    std::optional<std::string> result;
  };
  const Case cases[] = {
      {"http://example.org/docs/a.pdf", "page.html", "http://example.org/docs/page.html"},
      {" https://Example.org:8080/a/b/c ", "../d?x=1#f", "https://example.org:8080/a/d?x=1#f"},
      {"https://example.org", "/root", "https://example.org/root"},
      {"https://example.org/a", "//other.org/x", "https://other.org/x"},  // scheme-relative,
      {"https://example.org/a", "//example.org/x", "https://example.org/x"},
      {"https://example.org/a", "mailto:x@y", std::nullopt},
      {"https://example.org/a", "", std::nullopt},
      {std::nullopt, "page.html", std::nullopt},
      {"ftp://example.org/", "a", std::nullopt},
      {"example.org/", "a", std::nullopt},
      {"https:///example.org/", "a", std::nullopt},
      {"https://example.org/", "a\tb", std::nullopt},
      {"https://example.org/", "a\xC2\xA0" "b", std::nullopt},
      {"https://example.org/dir/", "a b", "https://example.org/dir/a%20b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.uri);
    EXPECT_EQ(resolve_link_uri(c.base, c.uri), c.result);
  }
  const std::string long_base = "https://example.org/" + std::string(8200, 'a');
  EXPECT_EQ(resolve_link_uri(long_base, "b"), std::nullopt);
}

}  // namespace
}  // namespace pdfdrell::render
