#include "engine/ui/app/clipboard.h"

#include <gtest/gtest.h>

#include "engine/ui/app/app_state.h"
#include "engine/ui/app/tests/pdf_fixture.h"
#include "tools/testing/peer.h"

namespace pdfdrell::ui::app {
namespace {

PasteImage image(std::uint32_t w, std::uint32_t h, std::size_t bytes, std::uint8_t fill = 7) {
  return PasteImage{w, h, std::make_shared<const ByteVector>(bytes, fill)};
}

TEST(Clipboard, PastedImagesAreCheckedAgainstTheLimits) {
  struct Case {
    std::uint32_t w, h;
    std::size_t bytes;
    bool ok;
  };
  const Case cases[] = {
      {16384, 1024, 16384ull * 1024 * 4, true},   // exactly 64 MiB
      {1, 1, 4, true},
      {16385, 1, 16385ull * 4, false},            // side too long
      {0, 10, 0, false},                          // empty
      {8192, 8193, 8192ull * 8193 * 4, false},    // over 64 MiB
      {2, 2, 15, false},                          // buffer short of its pixels
      {2, 2, 17, false},                          // and longer
  };
  for (const Case& c : cases) {
    const auto checked = checked_paste_image(image(c.w, c.h, c.bytes));
    EXPECT_EQ(checked.has_value(), c.ok) << c.w << " x " << c.h;
    if (checked) {
      EXPECT_EQ(checked->size(), c.bytes);
    } else {
      EXPECT_EQ(checked.error(), "the clipboard image is empty, malformed or exceeds size limits");
    }
  }
  EXPECT_FALSE(checked_paste_image(PasteImage{1, 1, nullptr}));
}

TEST(Clipboard, FingerprintCoversSizeAndPixels) {
  const ByteVector four(16, 1);
  const auto base = image_fingerprint(2, 2, four);
  EXPECT_EQ(base, image_fingerprint(2, 2, four));
  EXPECT_NE(base, image_fingerprint(4, 1, four));  // same bytes, other shape
  ByteVector changed = four;
  changed[15] = 2;
  EXPECT_NE(base, image_fingerprint(2, 2, changed));
}

TEST(Clipboard, XfdfWithCommentsIsRecognised) {
  EXPECT_TRUE(has_xfdf_annots(
      "<?xml version=\"1.0\"?><xfdf xmlns=\"http://ns.adobe.com/xfdf/\"><annots><text page=\"0\"/></annots></xfdf>"));
  EXPECT_FALSE(has_xfdf_annots("<xfdf><annots/></xfdf>"));
  EXPECT_FALSE(has_xfdf_annots("<xfdf><annots>  <!-- none --> </annots></xfdf>"));
  EXPECT_FALSE(has_xfdf_annots("<xfdf><fields><field name=\"a\"/></fields></xfdf>"));
  EXPECT_FALSE(has_xfdf_annots("<annots><text/></annots>"));  // not XFDF
  EXPECT_FALSE(has_xfdf_annots("plain text"));
}

TEST(Clipboard, OwnCopyIsRecognisedItemByItem) {
  const ByteVector pixels(16, 9);
  const auto own_image = PasteImage{2, 2, std::make_shared<const ByteVector>(pixels)};
  const auto other_image = PasteImage{2, 2, std::make_shared<const ByteVector>(16, 8)};
  const OwnCopyMarker none;
  const OwnCopyMarker text = std::string("line one\nline two  \n");
  const OwnCopyMarker fingerprint = image_fingerprint(2, 2, pixels);
  const std::string xfdf = "<xfdf><annots><square/></annots></xfdf>";
  struct Case {
    const char* name;
    std::vector<PasteItem> items;
    OwnCopyMarker marker;
    bool own;
  };
  const Case cases[] = {
      {"nothing pasted", {}, text, true},
      {"same text with CR LF and trailing space", {std::string("line one\r\nline two\r\n\r\n")}, text, true},
      {"other text", {std::string("line one")}, text, false},
      {"plain text without marker", {std::string("anything")}, none, true},
      {"comments without marker", {xfdf}, none, false},
      {"text against image marker", {std::string("x")}, fingerprint, false},
      {"same image", {own_image}, fingerprint, true},
      {"other image", {other_image}, fingerprint, false},
      {"image against text marker", {own_image}, text, false},
      {"image without marker", {other_image}, none, true},
      {"every item must pass", {own_image, std::string("x")}, fingerprint, false},
  };
  for (const Case& c : cases) EXPECT_EQ(is_own_object_copy(c.items, c.marker), c.own) << c.name;
}

TEST(Clipboard, RepeatedPastesStepFromTheOriginal) {
  PasteCounters counters;
  std::vector<std::uint32_t> own, other;
  for (int i = 0; i < 3; ++i) own.push_back(counters.take(1, 4, 1, 4));
  for (int i = 0; i < 3; ++i) other.push_back(counters.take(1, 5, 1, 4));
  EXPECT_EQ(own, (std::vector<std::uint32_t>{1, 2, 3}));
  EXPECT_EQ(other, (std::vector<std::uint32_t>{0, 1, 2}));
  EXPECT_EQ(counters.take(2, 4, 1, 4), 0u);  // the same page number of another document
}

TEST(Clipboard, PastesGoThroughTheChecksAndTellTheUser) {
  AppState app;
  const std::string pdf = testing::pdf_with_pages(1);
  ASSERT_TRUE(app.open_pdf_bytes_now("a.pdf", std::nullopt,
                                     std::make_shared<const ByteVector>(pdf.begin(), pdf.end()),
                                     std::nullopt, true));
  const std::vector<PasteItem> bad = {image(0, 0, 0)};
  app.paste_clipboard_items(0, bad, true);
  ASSERT_TRUE(app.notice());
  EXPECT_EQ(app.notice()->text, "the clipboard image is empty, malformed or exceeds size limits");

  // Without accept the items are only let go, and text forgets the copied images.
  app.copied_image_fingerprints() = {1, 2};
  const std::vector<PasteItem> text = {std::string("  ")};
  app.paste_clipboard_items(0, text, false);
  EXPECT_TRUE(app.copied_image_fingerprints().empty());

  // Blank text with no copied comments is nothing to paste; asking for the
  // window's own copy without one says so.
  app.show_notice("before");
  app.paste_clipboard_items(0, text, true);
  EXPECT_EQ(app.notice()->text, "before");
  EXPECT_TRUE(app.paste_comments(0, std::nullopt, std::nullopt));
  EXPECT_EQ(app.notice()->text, "Copy comments first");
  // A tab past the end is not handled.
  EXPECT_FALSE(app.paste_comments(3, std::nullopt, std::nullopt));

  // An unencrypted document allows copying and changes.
  EXPECT_TRUE(app.check_copy_allowed(app.tabs()[0].document_id));
  EXPECT_TRUE(app.check_change_allowed(app.tabs()[0].document_id, kAnnotate));
}

// The permissions come from the security handler: a user-password opening
// follows the copy and annotate bits; the owner password may do anything.
TEST(Clipboard, PermissionChecksFollowTheSecurityHandler) {
  if (!pdfdrell::testing::peer_available("qpdf")) GTEST_SKIP() << "qpdf is not installed";
  pdfdrell::testing::TempDir dir;
  pdfdrell::testing::write_file(dir / "plain.pdf", testing::pdf_with_pages(1));
  const auto made = pdfdrell::testing::run_peer(
      {"qpdf", "--encrypt", "", "owner", "256", "--extract=n", "--annotate=n", "--",
       (dir / "plain.pdf").string(), (dir / "locked.pdf").string()});
  ASSERT_EQ(made.exit_code, 0) << made.err;
  const std::string locked = pdfdrell::testing::read_file(dir / "locked.pdf");
  const auto bytes = std::make_shared<const ByteVector>(locked.begin(), locked.end());

  AppState app;
  ASSERT_TRUE(app.open_pdf_bytes_now("user.pdf", std::nullopt, bytes, std::nullopt, true));
  ASSERT_TRUE(app.open_pdf_bytes_now("owner.pdf", std::nullopt, bytes, "owner", true));
  ASSERT_EQ(app.tabs().size(), 2u);
  const std::uint64_t as_user = app.tabs()[0].document_id, as_owner = app.tabs()[1].document_id;

  EXPECT_FALSE(app.check_copy_allowed(as_user));
  EXPECT_EQ(app.notice()->text, "The document's security settings don't allow copying text and images");
  EXPECT_FALSE(app.check_change_allowed(as_user, kAnnotate));
  EXPECT_EQ(app.notice()->text, "The document's security settings don't allow this change");
  app.show_notice("quiet");
  EXPECT_TRUE(app.check_copy_allowed(as_owner));
  EXPECT_TRUE(app.check_change_allowed(as_owner, kAnnotate));
  EXPECT_TRUE(app.check_copy_allowed(9999));  // no such document
  EXPECT_EQ(app.notice()->text, "quiet");
}

}  // namespace
}  // namespace pdfdrell::ui::app
