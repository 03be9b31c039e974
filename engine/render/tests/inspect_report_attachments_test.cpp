#include <gtest/gtest.h>

#include <string>

#include "engine/render/inspect/attachments.h"
#include "engine/render/tests/inspect_fixture.h"

namespace pdfdrell::render {
namespace {

using testing::DocSpec;

struct Listed {
  testing::Inspected d;
  std::vector<AttachmentRecord> attachments;
  std::optional<CollectionInfo> collection;
};

Listed list(const std::string& tree_names, const std::string& collection = "",
            testing::Objects objects = {}, std::uint64_t budget = 16777216) {
  DocSpec spec;
  spec.catalog = "/Names << /EmbeddedFiles << /Names [" + tree_names + "] >> >> " + collection;
  spec.objects = std::move(objects);
  Listed l{testing::inspect(spec), {}, {}};
  EXPECT_TRUE(l.d.context);
  if (!l.d.context) return l;
  auto catalog = l.d.source->catalog();
  const cos::Dictionary* names = dictionary_of(*l.d.context, *(*catalog)->find("Names"));
  list_attachments(*l.d.context, *names, l.attachments, budget);
  l.collection = read_collection(*l.d.context, **catalog, l.attachments);
  return l;
}

TEST(ReportAttachments, RecordsFromTheTree) {
  auto l = list("(report.pdf) 20 0 R (plain) 21 0 R (int) 5 (desc) 22 0 R", "",
                {{20, "<< /Type /Filespec /F (r.pdf) /UF (Report.pdf) /EF << /F 30 0 R >> >>"},
                 {21, "<< /F (p.txt) /EF << /UF 31 0 R >> /Desc (  About it ) >>"},
                 {22, "<< /Desc 7 /EF << /F 32 0 R >> >>"},
                 {30, "stream:/Params << /Size 2048 >>|compressed"},
                 {31, "stream:|twelve bytes"},
                 {32, "stream:/Params << /Size 9 0 R >>|abc"}});
  ASSERT_EQ(l.attachments.size(), 4u);
  EXPECT_EQ(l.attachments[0], (AttachmentRecord{2048, "Report.pdf", std::nullopt, std::string("report.pdf"), false}));
  EXPECT_EQ(l.attachments[1], (AttachmentRecord{12, "p.txt", "About it", std::string("plain"), true}));
  EXPECT_EQ(l.attachments[2], (AttachmentRecord{std::nullopt, "int", std::nullopt, std::string("int"), false}));
  EXPECT_EQ(l.attachments[3], (AttachmentRecord{3, "desc", std::nullopt, std::string("desc"), true}));
  EXPECT_FALSE(l.collection);
}

TEST(ReportAttachments, KeysThatNoLongerFitAreNamedAttachment) {
  // The key costs 6 bytes in the tree walk; the name from the key 6 more.
  auto l = list("(abcdef) 5", "", {}, 11);
  ASSERT_EQ(l.attachments.size(), 1u);
  EXPECT_EQ(l.attachments[0].name, "attachment");
  EXPECT_EQ(l.attachments[0].location, AttachmentLocation(std::string("abcdef")));
}

TEST(ReportAttachments, PortfolioSettings) {
  struct Case {
    std::string collection;
    std::optional<CollectionInfo> info;
  };
  const Case cases[] = {
      {"/Collection << /View /T /D (c) >>", CollectionInfo{2, CollectionView::Tile}},
      {"/Collection << /View /H /D (zzz) >>", CollectionInfo{std::nullopt, CollectionView::Hidden}},
      {"/Collection << /View /C >>", CollectionInfo{std::nullopt, CollectionView::Custom}},
      {"/Collection << /View /D /D /c >>", CollectionInfo{std::nullopt, CollectionView::Details}},
      {"/Collection << >>", CollectionInfo{std::nullopt, CollectionView::Details}},
      {"/Collection [1]", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.collection);
    EXPECT_EQ(list("(a) 1 (b) 2 (c) 3", c.collection).collection, c.info);
  }
}

}  // namespace
}  // namespace pdfdrell::render
