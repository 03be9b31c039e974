// What the canvas reads of the validation of a document's signatures, and
// the narrow interface through which it asks for it. Validation itself is
// the signing component's; until it answers, the canvas treats a document's
// signatures as unknown and shows nothing about them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pdfdrell::engine {
class Session;
}

namespace pdfdrell::ui::canvas {

// One attribute of a distinguished name: its OID as dotted text and its value.
struct NameAttribute {
  std::string oid;
  std::string value;
  friend bool operator==(const NameAttribute&, const NameAttribute&) = default;
};

inline constexpr std::string_view kOidCommonName = "2.5.4.3";
inline constexpr std::string_view kOidOrganisation = "2.5.4.10";

struct SignerCertificate {
  std::string subject_name;  // the whole distinguished name as text
  // The name shown for the holder, as the signing component words it: the
  // subject's common name, else its organisation, else the whole name.
  std::string display_name;
  std::vector<NameAttribute> subject;
  std::vector<NameAttribute> issuer;
  friend bool operator==(const SignerCertificate&, const SignerCertificate&) = default;
};

enum class SignatureValidity : std::uint8_t { Valid = 0, Problems = 1, Invalid = 2 };

// One signature field of the document as last validated.
struct SignatureStatus {
  bool is_signed = false;      // holds an applied signature
  bool certification = false;  // a certification (DocMDP) signature
  SignatureValidity validity = SignatureValidity::Valid;
  std::optional<SignerCertificate> signer;
  friend bool operator==(const SignatureStatus&, const SignatureStatus&) = default;
};

// What a tab's document holds that the canvas cannot read from the session
// itself: the validation results of its signatures, its XFA form and whether
// its form scripts were stopped.
enum class XfaKind : std::uint8_t { None = 0, Static = 1, Dynamic = 2 };

struct XfaLayoutSummary {
  std::uint64_t pages = 0;
  std::uint64_t fields = 0;
  std::vector<std::string> warnings;
};

class DocumentStatusSource {
 public:
  virtual ~DocumentStatusSource() = default;
  // The statuses of every signature field in document order; none while
  // validation is not available for the document.
  virtual std::optional<std::vector<SignatureStatus>> signature_statuses(const engine::Session& session) const = 0;
  virtual XfaKind xfa_kind(const engine::Session& session) const = 0;
  // The result of laying out a dynamic XFA form, when one was laid out.
  virtual std::optional<XfaLayoutSummary> xfa_layout(const engine::Session& session) const = 0;
  // The document's form scripts were stopped because one ran too long.
  virtual bool scripts_stopped(const engine::Session& session) const = 0;
};

// The answer while signing, XFA and the script host are not there: no
// signature is known, no XFA form and no stopped scripts.
class UnavailableDocumentStatus final : public DocumentStatusSource {
 public:
  std::optional<std::vector<SignatureStatus>> signature_statuses(const engine::Session&) const override {
    return std::nullopt;
  }
  XfaKind xfa_kind(const engine::Session&) const override { return XfaKind::None; }
  std::optional<XfaLayoutSummary> xfa_layout(const engine::Session&) const override { return std::nullopt; }
  bool scripts_stopped(const engine::Session&) const override { return false; }
};

}  // namespace pdfdrell::ui::canvas
