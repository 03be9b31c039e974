#include "engine/engine/engine_error.h"

#include "engine/cos/error.h"

namespace pdfdrell::engine {

std::string SourceRefusal::text() const {
  switch (kind_) {
    case Kind::PasswordProtected:
      return "it is password-protected";
    case Kind::WrongPassword:
      return "the password is wrong";
    case Kind::CopyNotAllowed:
      return "its security settings don't allow copying pages";
    case Kind::Message:
      return text_;
  }
  return text_;
}

EngineError EngineError::could_not_use(std::string_view name, const SourceRefusal& refusal) {
  std::string text(name);
  text += ": ";
  text += refusal.text();
  return could_not_use(std::move(text));
}

EngineError EngineError::from_cos(const cos::CosError& error) { return pdf(error.message()); }

std::string EngineError::text() const {
  switch (kind_) {
    case Kind::NoSuchDocument:
      return "no such document";
    case Kind::ReadOnly:
      return "this document can't be edited: " + text_;
    case Kind::NotPermitted:
      return "the document's security settings don't allow " + std::string(phrase_) +
             "; open it with the owner password to make this change";
    case Kind::Organize:
    case Kind::Bookmark:
    case Kind::Annot:
    case Kind::Measure:
    case Kind::Form:
    case Kind::Redact:
    case Kind::Xfdf:
    case Kind::Edit:
    case Kind::Create:
      return wrapped_ ? wrapped_->message() : std::string();
    case Kind::WrongPassword:
      return "the password is incorrect";
    case Kind::WriteFailed:
      return "the edited document could not be written: " + text_;
    case Kind::ReopenFailed:
      return "the edited document could not be reopened: " + text_;
    case Kind::CouldNotUse:
      return "couldn't use " + text_;
    case Kind::NothingToUndo:
      return "nothing to undo";
    case Kind::NothingToRedo:
      return "nothing to redo";
    case Kind::Cancelled:
      return "cancelled";
    case Kind::BreaksSignatures:
      return text_ +
             " isn't possible in a signed document: it would rewrite the file and invalidate the "
             "signatures";
    case Kind::SignedRewrite:
      return "this document is signed: rewriting it would invalidate its signatures (save it "
             "incrementally instead)";
    case Kind::Pdf:
    case Kind::Merge:
    case Kind::Accessibility:
    case Kind::Rado:
    case Kind::Optimize:
    case Kind::Message:
      return text_;
  }
  return text_;
}

}  // namespace pdfdrell::engine
