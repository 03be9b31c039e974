#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/cos/document/open.h"
#include "engine/render/inspect/attachments.h"
#include "engine/render/inspect/named_destination.h"
#include "engine/render/tests/inspect_fixture.h"
#include "tools/testing/peer.h"

namespace pdfdrell::render {
namespace {

using testing::DocSpec;

TEST(NamedDestinationBytes, SecondByteForm) {
  EXPECT_EQ(pdfdoc_form("Chapter 1"), "Chapter 1");
  EXPECT_EQ(pdfdoc_form("caf\xC3\xA9 \xE2\x82\xAC \xE2\x80\xA2"), "caf\xE9 \xA0 \x80");
  EXPECT_EQ(pdfdoc_form("\xE7\xAB\xA0"), std::nullopt);  // a CJK character
  EXPECT_EQ(pdfdoc_form(""), "");
}

std::string dests_file(const std::string& names, testing::Objects more = {}) {
  DocSpec spec;
  spec.pages = 3;
  spec.catalog = "/Names << /Dests << /Kids [20 0 R 21 0 R] >> >>";
  spec.objects = {{20, "<< /Names [" + names + "] >>"}, {21, "<< /Names [(last) [5 0 R /Fit]] >>"}};
  spec.objects.insert(spec.objects.end(), more.begin(), more.end());
  return testing::build_doc(spec);
}

TEST(NamedDestinationBytes, Lookups) {
  const auto bytes = testing::shared(dests_file(
      "(plain) [4 0 R /XYZ 1 2 3] <E9> [3 0 R] <FEFF7AE0> [5 0 R] (far) [7 /Fit]"));
  struct Case {
    std::string name;
    std::optional<std::uint64_t> page;
  };
  const Case cases[] = {
      {"plain", 1}, {"\xC3\xA9", 0}, {"\xE7\xAB\xA0", 2}, {"last", 2}, {"far", std::nullopt}, {"nope", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto found = resolve_named_destination(bytes, std::nullopt, c.name);
    EXPECT_EQ(found ? std::optional<std::uint64_t>(found->page) : std::nullopt, c.page);
  }
  EXPECT_EQ(resolve_named_destination(bytes, std::nullopt, "plain")->view, DestinationView(ViewXyz{1.f, 2.f, 3.f}));
  EXPECT_EQ(resolve_named_destination(testing::shared("garbage"), std::nullopt, "plain"), std::nullopt);
}

TEST(NamedDestinationBytes, ALoadFailureHandsOverToTheTolerantReading) {
  // The strict reading meets the damaged object 22 on the way and gives up;
  // the tolerant reading skips it and finds the name in the second leaf.
  DocSpec spec;
  spec.pages = 3;
  spec.catalog = "/Names << /Dests << /Kids [22 0 R 21 0 R] >> >>";
  spec.objects = {{21, "<< /Names [(found) [4 0 R /Fit]] >>"}, {22, "<< /Names [1 2 >>"}};
  auto found = resolve_named_destination(testing::shared(testing::build_doc(spec)), std::nullopt, "found");
  ASSERT_TRUE(found);
  EXPECT_EQ(found->page, 1u);
}

std::filesystem::path encrypted_attachments() {
  return std::filesystem::path(PDFDRELL_TESTDATA) / "qpdf/qpdf/qtest/qpdf" /
         "enc-XI-R6,V5,U=attachment,encrypted-attachments.pdf";
}

TEST(NamedDestinationBytes, EncryptedFiles) {
  if (!std::filesystem::exists(encrypted_attachments())) GTEST_SKIP() << "shared file missing";
  const auto bytes = testing::shared(pdfdrell::testing::read_file(encrypted_attachments()));
  const std::string wrong = "wrong";
  EXPECT_EQ(resolve_named_destination(bytes, as_bytes(wrong), "any"), std::nullopt);
}

TEST(ReadAttachment, EncryptedAttachmentsNeedThePassword) {
  if (!std::filesystem::exists(encrypted_attachments())) GTEST_SKIP() << "shared file missing";
  const auto bytes = testing::shared(pdfdrell::testing::read_file(encrypted_attachments()));
  const std::string password = "attachment";
  auto opened = cos::open_document(bytes, cos::Credential::password(password));
  if (!opened && opened.error().kind() == cos::CosError::Kind::UnsupportedSecurity) {
    GTEST_SKIP() << "the object model does not decrypt documents yet";
  }
  AttachmentRecord record;
  record.location = std::string("attachment1.txt");
  auto without = read_attachment(bytes, std::nullopt, record);
  ASSERT_FALSE(without);
  EXPECT_EQ(without.error(), "the attachment is encrypted: open the document with its password to read it");
  auto with = read_attachment(bytes, as_bytes(password), record);
  ASSERT_TRUE(with) << with.error();
  EXPECT_FALSE(with->empty());
}

}  // namespace
}  // namespace pdfdrell::render
