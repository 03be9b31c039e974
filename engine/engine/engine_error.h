// The error of every engine operation. Its text is the sentence the user
// reads in the window's status notice and the message of a failed automation
// tool call, so every text is fixed here. Errors of the feature components
// either travel inside it whole and show their own text, or enter it as text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "engine/engine/wrapped_error.h"

namespace pdfdrell::cos {
class CosError;
}

namespace pdfdrell::engine {

// The phrases a permission refusal names, one per kind of refused action.
namespace permission_phrase {
inline constexpr std::string_view kPageChanges = "page changes";
inline constexpr std::string_view kComments = "comments";
inline constexpr std::string_view kDocumentChanges = "changes to the document";
inline constexpr std::string_view kFillingFields = "filling in form fields";
inline constexpr std::string_view kChangingSecurity = "changing security";
inline constexpr std::string_view kRemovingEncryptionForPdfA =
    "removing the encryption, which PDF/A forbids";
inline constexpr std::string_view kCopying = "copying text and images";
inline constexpr std::string_view kExtractingPages = "extracting pages";
inline constexpr std::string_view kSplitting = "splitting the document";
inline constexpr std::string_view kPrinting = "printing";
}  // namespace permission_phrase

// The measurement annotations' error: an annotation error kept whole, or a
// sentence of its own.
class MeasureError {
 public:
  enum class Kind : std::uint8_t { Annot, Message };

  template <class AnnotError>
  static MeasureError annot(AnnotError error) {
    return MeasureError(Kind::Annot, WrappedError::of(std::move(error)), {});
  }
  static MeasureError message(std::string text) {
    return MeasureError(Kind::Message, std::nullopt, std::move(text));
  }

  Kind kind() const noexcept { return kind_; }
  const WrappedError* annot_error() const noexcept { return annot_ ? &*annot_ : nullptr; }
  std::string text() const { return annot_ ? annot_->message() : text_; }

 private:
  MeasureError(Kind kind, std::optional<WrappedError> annot, std::string text)
      : kind_(kind), annot_(std::move(annot)), text_(std::move(text)) {}

  Kind kind_;
  std::optional<WrappedError> annot_;
  std::string text_;
};

inline std::string message(const MeasureError& e) { return e.text(); }

// Why the pages of another document can't be used.
class SourceRefusal {
 public:
  enum class Kind : std::uint8_t { PasswordProtected, WrongPassword, CopyNotAllowed, Message };

  static SourceRefusal password_protected() { return SourceRefusal(Kind::PasswordProtected, {}); }
  static SourceRefusal wrong_password() { return SourceRefusal(Kind::WrongPassword, {}); }
  static SourceRefusal copy_not_allowed() { return SourceRefusal(Kind::CopyNotAllowed, {}); }
  static SourceRefusal message(std::string text) {
    return SourceRefusal(Kind::Message, std::move(text));
  }

  Kind kind() const noexcept { return kind_; }
  std::string text() const;

  friend bool operator==(const SourceRefusal&, const SourceRefusal&) = default;

 private:
  SourceRefusal(Kind kind, std::string text) : kind_(kind), text_(std::move(text)) {}
  Kind kind_;
  std::string text_;
};

inline std::string message(const SourceRefusal& r) { return r.text(); }

class EngineError {
 public:
  enum class Kind : std::uint8_t {
    NoSuchDocument,
    ReadOnly,
    NotPermitted,
    Organize,
    Bookmark,
    Annot,
    Measure,
    Pdf,
    WrongPassword,
    Form,
    Redact,
    Merge,
    Accessibility,
    Xfdf,
    Edit,
    Create,
    WriteFailed,
    ReopenFailed,
    CouldNotUse,
    NothingToUndo,
    NothingToRedo,
    Rado,
    Optimize,
    Cancelled,
    BreaksSignatures,
    SignedRewrite,
    Message,
  };
  static constexpr std::size_t kKindCount = 27;

  static EngineError no_such_document() { return EngineError(Kind::NoSuchDocument); }
  // The reason the session keeps for being read-only; empty when it keeps none.
  static EngineError read_only(std::string reason) { return with_text(Kind::ReadOnly, std::move(reason)); }
  // `phrase` is one of permission_phrase, a constant that outlives the error.
  static EngineError not_permitted(std::string_view phrase) {
    EngineError e(Kind::NotPermitted);
    e.phrase_ = phrase;
    return e;
  }
  static EngineError wrong_password() { return EngineError(Kind::WrongPassword); }
  static EngineError nothing_to_undo() { return EngineError(Kind::NothingToUndo); }
  static EngineError nothing_to_redo() { return EngineError(Kind::NothingToRedo); }
  static EngineError cancelled() { return EngineError(Kind::Cancelled); }
  static EngineError signed_rewrite() { return EngineError(Kind::SignedRewrite); }

  // Variants whose payload is a text.
  static EngineError pdf(std::string text) { return with_text(Kind::Pdf, std::move(text)); }
  static EngineError merge(std::string text) { return with_text(Kind::Merge, std::move(text)); }
  static EngineError accessibility(std::string text) {
    return with_text(Kind::Accessibility, std::move(text));
  }
  static EngineError write_failed(std::string cause) {
    return with_text(Kind::WriteFailed, std::move(cause));
  }
  static EngineError reopen_failed(std::string cause) {
    return with_text(Kind::ReopenFailed, std::move(cause));
  }
  // "{name}: {reason}", the source document's name and why it can't be used.
  static EngineError could_not_use(std::string text) {
    return with_text(Kind::CouldNotUse, std::move(text));
  }
  static EngineError could_not_use(std::string_view name, const SourceRefusal& refusal);
  static EngineError rado(std::string text) { return with_text(Kind::Rado, std::move(text)); }
  static EngineError optimize(std::string text) { return with_text(Kind::Optimize, std::move(text)); }
  // The undo label of the refused change.
  static EngineError breaks_signatures(std::string label) {
    return with_text(Kind::BreaksSignatures, std::move(label));
  }
  static EngineError message(std::string text) { return with_text(Kind::Message, std::move(text)); }
  // An object-model error met while applying an operation.
  static EngineError from_cos(const cos::CosError& error);

  // Variants that keep a feature component's error whole.
  template <class E>
  static EngineError organize(E e) { return wrapping(Kind::Organize, std::move(e)); }
  template <class E>
  static EngineError bookmark(E e) { return wrapping(Kind::Bookmark, std::move(e)); }
  template <class E>
  static EngineError annot(E e) { return wrapping(Kind::Annot, std::move(e)); }
  static EngineError measure(MeasureError e) { return wrapping(Kind::Measure, std::move(e)); }
  template <class E>
  static EngineError form(E e) { return wrapping(Kind::Form, std::move(e)); }
  template <class E>
  static EngineError redact(E e) { return wrapping(Kind::Redact, std::move(e)); }
  template <class E>
  static EngineError xfdf(E e) { return wrapping(Kind::Xfdf, std::move(e)); }
  template <class E>
  static EngineError edit(E e) { return wrapping(Kind::Edit, std::move(e)); }
  template <class E>
  static EngineError create(E e) { return wrapping(Kind::Create, std::move(e)); }

  Kind kind() const noexcept { return kind_; }
  // The text payload, the action phrase of NotPermitted, or empty.
  std::string_view payload() const noexcept { return kind_ == Kind::NotPermitted ? phrase_ : text_; }
  // The feature error of a wrapping variant, else null.
  const WrappedError* wrapped() const noexcept { return wrapped_ ? &*wrapped_ : nullptr; }

  // The sentence the user reads, and nothing else.
  std::string text() const;

 private:
  explicit EngineError(Kind kind) : kind_(kind) {}
  static EngineError with_text(Kind kind, std::string text) {
    EngineError e(kind);
    e.text_ = std::move(text);
    return e;
  }
  template <class E>
  static EngineError wrapping(Kind kind, E error) {
    EngineError e(kind);
    e.wrapped_ = WrappedError::of(std::move(error));
    return e;
  }

  Kind kind_;
  std::string text_;
  std::string_view phrase_;
  std::optional<WrappedError> wrapped_;
};

inline std::string message(const EngineError& e) { return e.text(); }

}  // namespace pdfdrell::engine
