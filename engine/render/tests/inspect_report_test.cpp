#include <gtest/gtest.h>

#include <string>

#include "engine/render/inspect/fonts.h"
#include "engine/render/inspect/report.h"
#include "engine/render/tests/inspect_fixture.h"

namespace pdfdrell::render {
namespace {

using testing::DocSpec;
using testing::Objects;

struct Inspection {
  testing::Inspected d;
  DocumentReport report;
};

Inspection inspect_spec(const DocSpec& spec, const FontSubstitutionFn& fonts = {}) {
  Inspection i{testing::inspect(spec), {}};
  if (!i.d.context) return i;
  for (int p = 0; p < spec.pages; ++p) i.report.pages.push_back(PageInfo{std::to_string(p + 1), {}, 612, 792, 0});
  inspect_document(*i.d.context, i.report, fonts);
  return i;
}

TEST(StructureReport, InformationDictionary) {
  DocSpec spec;
  std::string many;
  for (int k = 0; k < 300; ++k) many += "/K" + std::to_string(k) + " (v) ";
  spec.objects = {{20, "<< /Title ( ) /Author (Ann) /Company (  Corvane ) /Version 3 /Note () /Trapped (x) "
                       "/Ref 21 0 R /Nul <00004100> >>"},
                  {21, "(referenced)"},
                  {22, "<< " + many + " >>"}};
  spec.trailer = "/Info 20 0 R";
  auto i = inspect_spec(spec);
  EXPECT_FALSE(i.report.title);
  EXPECT_EQ(i.report.author, "Ann");
  using P = std::pair<std::string, std::string>;
  EXPECT_EQ(i.report.custom_info, (std::vector<P>{{"Company", "Corvane"}, {"Ref", "referenced"}, {"Nul", "A"}}));

  spec.trailer = "/Info 22 0 R";
  auto many_entries = inspect_spec(spec);
  ASSERT_EQ(many_entries.report.custom_info.size(), 256u);
  EXPECT_EQ(many_entries.report.custom_info.back().first, "K255");
}

TEST(StructureReport, CatalogFlagsAndOpenDestination) {
  struct Case {
    std::string catalog;
    std::optional<std::uint64_t> open_page;
    bool javascript;
  };
  const Case cases[] = {
      {"/OpenAction [4 0 R /Fit]", 1, false},
      {"/OpenAction [9 /Fit]", std::nullopt, false},
      {"/OpenAction << /S /JavaScript /JS (1) >>", std::nullopt, true},
      {"/OpenAction << /S /GoTo /D (chapter1) >> /Names << /Dests << /Names [(chapter1) [3 0 R]] >> >>", 0, false},
      {"/Names << /JavaScript << >> >>", std::nullopt, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.catalog);
    DocSpec spec;
    spec.pages = 2;
    spec.catalog = c.catalog;
    auto i = inspect_spec(spec);
    EXPECT_EQ(i.report.open_destination ? std::optional<std::uint64_t>(i.report.open_destination->page) : std::nullopt,
              c.open_page);
    EXPECT_EQ(i.report.has_javascript, c.javascript);
  }
}

TEST(StructureReport, BaseUriTaggingAndLabels) {
  DocSpec spec;
  spec.pages = 2;
  spec.catalog = "/URI << /Base (http://example.org/) >> /MarkInfo << /Marked true >> "
                 "/PageLabels << /Nums [0 << /S /r >>] >>";
  auto i = inspect_spec(spec);
  EXPECT_EQ(i.report.base_uri, "http://example.org/");
  EXPECT_TRUE(i.report.tagged);
  EXPECT_EQ(i.report.pages[1].label, "ii");

  for (std::string base : {"(" + std::string(8193, 'a') + ")", std::string("<FF>"), std::string("/Name")}) {
    DocSpec s;
    s.catalog = "/URI << /Base " + base + " >>";
    EXPECT_FALSE(inspect_spec(s).report.base_uri);
  }
}

TEST(StructureReport, AnUnreadableCatalogEndsEarly) {
  cos::Document bare = cos::Document::create();
  bare.trailer.set("Root", cos::Object(ObjectId{99, 0}));
  bare.trailer.set("Info", cos::Object(cos::Dictionary{{"Title", cos::Object::new_string("T")}}));
  bare.trailer.set("Encrypt", cos::Object(cos::Dictionary{}));
  CosObjectSource source(bare);
  InspectContext context(source);
  DocumentReport report;
  inspect_document(context, report);
  EXPECT_TRUE(report.encrypted);
  EXPECT_EQ(report.title, "T");
  EXPECT_TRUE(report.notes.empty());
}

TEST(StructureReport, Fonts) {
  DocSpec spec;
  spec.pages = 2;
  const std::string resources =
      "/Resources << /Font << /F1 20 0 R /F2 21 0 R /F3 22 0 R /F4 23 0 R /F5 24 0 R /F6 25 0 R /F7 26 0 R >> >>";
  spec.page_extra = {resources, resources};
  spec.objects = {
      {20, "<< /Type /Font /Subtype /TrueType /BaseFont /ABCDEF+Sample-Bold /FontDescriptor 30 0 R"
           " /Encoding /WinAnsiEncoding >>"},
      {21, "<< /Type /Font /Subtype /Type1 /BaseFont /abcdef+Foo /Encoding << /Differences [1 /a] >> >>"},
      {22, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold >>"},
      {23, "<< /Type /Font /Subtype /Type0 /BaseFont /Mincho /Encoding 32 0 R /DescendantFonts [31 0 R] >>"},
      {24, "<< /Type /Font /Subtype /Type3 >>"},
      {25, "<< /Type /Font /Subtype /Type3 >>"},
      {26, "<< /Type /Font /Subtype /TrueType /BaseFont /Helvetica-Bold /FontDescriptor 30 0 R >>"},
      {30, "<< /FontFile2 33 0 R /Flags 4 >>"},
      {31, "<< /CIDSystemInfo << /Ordering (Japan1) >> /FontDescriptor << /Flags 6 >> >>"},
      {32, "stream:/Type /CMap|cmap"},
      {33, "stream:|font"},
  };
  std::vector<FontFacts> asked;
  auto i = inspect_spec(spec, [&](const FontFacts& facts) {
    asked.push_back(facts);
    if (facts.embedded) return FontSubstitution{std::nullopt, 0};
    if (facts.ordering) return FontSubstitution{std::nullopt, 5};
    return FontSubstitution{std::string("Helvetica-Bold"), 1};
  });
  const auto& f = i.report.fonts;
  ASSERT_EQ(f.size(), 6u);
  EXPECT_EQ(f[0].name, "(unnamed)");
  EXPECT_TRUE(f[0].embedded);
  EXPECT_EQ(f[1], (FontRecord{"Helvetica-Bold", "Type1", std::nullopt, "Helvetica-Bold",
                              substitution_text(1), false, false}));
  EXPECT_EQ(f[2].subtype, "TrueType");
  EXPECT_TRUE(f[2].embedded);
  EXPECT_EQ(f[3], (FontRecord{"Mincho", "Type0", "Embedded CMap", std::nullopt, substitution_text(5), false, false}));
  EXPECT_EQ(f[4], (FontRecord{"Sample-Bold", "TrueType", "WinAnsiEncoding", std::nullopt, std::nullopt, true, true}));
  EXPECT_EQ(f[5].name, "abcdef+Foo");
  EXPECT_EQ(f[5].encoding, "Custom");
  EXPECT_FALSE(f[5].subset);
  // Flags and orderings reach the decision.
  auto mincho = std::find_if(asked.begin(), asked.end(), [](const FontFacts& a) { return a.name == "Mincho"; });
  ASSERT_NE(mincho, asked.end());
  EXPECT_EQ(mincho->ordering, "Japan1");
  EXPECT_EQ(mincho->flags, 6u);
}

TEST(StructureReport, SectionsComeTogether) {
  DocSpec spec;
  spec.pages = 2;
  spec.catalog =
      "/Outlines << /First 40 0 R >> /AcroForm << /Fields [50 0 R] >> "
      "/Names << /EmbeddedFiles << /Names [(a.txt) << /EF << /F 60 0 R >> >>] >> >> "
      "/Collection << /D (a.txt) >> /OCProperties << /OCGs [70 0 R] >>";
  spec.page_extra = {"/Annots [41 0 R 50 0 R] /Dur 3", ""};
  spec.objects = {{40, "<< /Title (Start) /Dest [3 0 R /Fit] >>"},
                  {41, "<< /Subtype /FileAttachment /FS << /F (b.txt) >> >>"},
                  {50, "<< /FT /Tx /T (name) /Subtype /Widget /Rect [0 0 1 1] /P 3 0 R >>"},
                  {60, "stream:|data"},
                  {70, "<< /Name (Layer 1) >>"}};
  auto i = inspect_spec(spec);
  const DocumentReport& r = i.report;
  ASSERT_EQ(r.outline.size(), 1u);
  EXPECT_EQ(r.outline[0].title, "Start");
  ASSERT_EQ(r.attachments.size(), 2u);
  EXPECT_EQ(r.attachments[0].name, "b.txt");
  EXPECT_EQ(r.attachments[1].name, "a.txt");
  EXPECT_EQ(r.collection, (CollectionInfo{1, CollectionView::Details}));
  ASSERT_EQ(r.fields.size(), 1u);
  EXPECT_EQ(r.fields[0].page, 0u);
  EXPECT_EQ(r.annotations.size(), 1u);
  EXPECT_EQ(r.transitions.size(), 1u);
  ASSERT_EQ(r.layers.size(), 1u);
  EXPECT_EQ(r.layers[0].name, "Layer 1");
  EXPECT_EQ(r.xfa_layout, XfaLayout::None);
  EXPECT_FALSE(r.has_javascript);
}

}  // namespace
}  // namespace pdfdrell::render
