#include "engine/engine/engine_error.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/cos/error.h"

namespace pdfdrell::engine {
namespace {

// Stand-ins for the feature components' errors: each shows its own text.
struct FakeOrganizeError {
  std::uint64_t missing_page_index;
};
std::string message(const FakeOrganizeError& e) {
  return "page " + std::to_string(e.missing_page_index + 1) + " does not exist";
}
struct FakeFeatureError {
  std::string text;
};
std::string message(const FakeFeatureError& e) { return e.text; }

struct Case {
  EngineError error;
  EngineError::Kind kind;
  std::string text;
};

std::vector<Case> all_variants() {
  using K = EngineError::Kind;
  return {
      {EngineError::no_such_document(), K::NoSuchDocument, "no such document"},
      {EngineError::read_only("it is a PDF/A file"), K::ReadOnly,
       "this document can't be edited: it is a PDF/A file"},
      {EngineError::not_permitted(permission_phrase::kPrinting), K::NotPermitted,
       "the document's security settings don't allow printing; open it with the owner password "
       "to make this change"},
      {EngineError::organize(FakeOrganizeError{2}), K::Organize, "page 3 does not exist"},
      {EngineError::bookmark(FakeFeatureError{"a bookmark cannot be moved inside itself"}),
       K::Bookmark, "a bookmark cannot be moved inside itself"},
      {EngineError::annot(FakeFeatureError{"page 4 does not exist"}), K::Annot,
       "page 4 does not exist"},
      {EngineError::measure(MeasureError::message("viewport has no measurement scale")), K::Measure,
       "viewport has no measurement scale"},
      {EngineError::pdf("object 7 is missing"), K::Pdf, "object 7 is missing"},
      {EngineError::wrong_password(), K::WrongPassword, "the password is incorrect"},
      {EngineError::form(FakeFeatureError{"there is no field named Total"}), K::Form,
       "there is no field named Total"},
      {EngineError::redact(FakeFeatureError{"there are no redaction marks to apply"}), K::Redact,
       "there are no redaction marks to apply"},
      {EngineError::merge("Name: the field is read-only"), K::Merge, "Name: the field is read-only"},
      {EngineError::accessibility("the tag can't be moved"), K::Accessibility,
       "the tag can't be moved"},
      {EngineError::xfdf(FakeFeatureError{"nothing in the file matches this document"}), K::Xfdf,
       "nothing in the file matches this document"},
      {EngineError::edit(FakeFeatureError{"page 1 does not exist"}), K::Edit,
       "page 1 does not exist"},
      {EngineError::create(FakeFeatureError{"couldn't read the converted PDF: x"}), K::Create,
       "couldn't read the converted PDF: x"},
      {EngineError::write_failed(""), K::WriteFailed, "the edited document could not be written: "},
      {EngineError::reopen_failed("the password is incorrect"), K::ReopenFailed,
       "the edited document could not be reopened: the password is incorrect"},
      {EngineError::could_not_use("report.pdf", SourceRefusal::password_protected()),
       K::CouldNotUse, "couldn't use report.pdf: it is password-protected"},
      {EngineError::nothing_to_undo(), K::NothingToUndo, "nothing to undo"},
      {EngineError::nothing_to_redo(), K::NothingToRedo, "nothing to redo"},
      {EngineError::rado("malformed data: bad certificate"), K::Rado,
       "malformed data: bad certificate"},
      {EngineError::optimize("the document has no page tree"), K::Optimize,
       "the document has no page tree"},
      {EngineError::cancelled(), K::Cancelled, "cancelled"},
      {EngineError::breaks_signatures("Rotate page"), K::BreaksSignatures,
       "Rotate page isn't possible in a signed document: it would rewrite the file and invalidate "
       "the signatures"},
      {EngineError::signed_rewrite(), K::SignedRewrite,
       "this document is signed: rewriting it would invalidate its signatures (save it "
       "incrementally instead)"},
      {EngineError::message("the straightened page could not be cleaned up"), K::Message,
       "the straightened page could not be cleaned up"},
  };
}

TEST(EngineError, EveryVariantShowsItsText) {
  std::set<EngineError::Kind> seen;
  for (const Case& c : all_variants()) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.error.kind(), c.kind);
    EXPECT_EQ(c.error.text(), c.text);
    EXPECT_EQ(message(c.error), c.text);
    seen.insert(c.kind);
  }
  EXPECT_EQ(seen.size(), EngineError::kKindCount);
  EXPECT_EQ(static_cast<std::size_t>(EngineError::Kind::Message) + 1, EngineError::kKindCount);
}

TEST(EngineError, ReadOnlyWithoutReasonKeepsTheColon) {
  EXPECT_EQ(EngineError::read_only("").text(), "this document can't be edited: ");
}

TEST(EngineError, EveryPermissionPhraseFitsTheSentence) {
  const std::string_view phrases[] = {
      permission_phrase::kPageChanges,      permission_phrase::kComments,
      permission_phrase::kDocumentChanges,  permission_phrase::kFillingFields,
      permission_phrase::kChangingSecurity, permission_phrase::kRemovingEncryptionForPdfA,
      permission_phrase::kCopying,          permission_phrase::kExtractingPages,
      permission_phrase::kSplitting,        permission_phrase::kPrinting,
  };
  for (std::string_view p : phrases) {
    const EngineError e = EngineError::not_permitted(p);
    EXPECT_EQ(e.payload(), p);
    EXPECT_EQ(e.text(), "the document's security settings don't allow " + std::string(p) +
                            "; open it with the owner password to make this change");
  }
}

TEST(EngineError, WrappedErrorStaysReachableByItsType) {
  const EngineError e = EngineError::organize(FakeOrganizeError{9});
  ASSERT_NE(e.wrapped(), nullptr);
  const FakeOrganizeError* inner = e.wrapped()->get<FakeOrganizeError>();
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(inner->missing_page_index, 9u);
  EXPECT_EQ(e.wrapped()->get<FakeFeatureError>(), nullptr);
  const EngineError copy = e;  // copies share the immutable inner value
  EXPECT_EQ(copy.text(), "page 10 does not exist");
}

TEST(EngineError, MeasureShowsTheAnnotationErrorAlone) {
  const EngineError e =
      EngineError::measure(MeasureError::annot(FakeFeatureError{"the document has no page tree"}));
  EXPECT_EQ(e.text(), "the document has no page tree");
}

TEST(EngineError, SourceRefusalTexts) {
  struct RefusalCase {
    SourceRefusal refusal;
    std::string text;
  };
  const RefusalCase cases[] = {
      {SourceRefusal::password_protected(), "it is password-protected"},
      {SourceRefusal::wrong_password(), "the password is wrong"},
      {SourceRefusal::copy_not_allowed(), "its security settings don't allow copying pages"},
      {SourceRefusal::message("not a PDF file (no %PDF- header)"),
       "not a PDF file (no %PDF- header)"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.refusal.text(), c.text);
  EXPECT_EQ(EngineError::could_not_use("scan.pdf", SourceRefusal::wrong_password()).text(),
            "couldn't use scan.pdf: the password is wrong");
}

TEST(EngineError, ObjectModelErrorEntersAsText) {
  const EngineError e = EngineError::from_cos(cos::CosError::missing_object(12));
  EXPECT_EQ(e.kind(), EngineError::Kind::Pdf);
  EXPECT_EQ(e.text(), cos::CosError::missing_object(12).message());
}

}  // namespace
}  // namespace pdfdrell::engine
