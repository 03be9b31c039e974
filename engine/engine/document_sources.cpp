#include "engine/engine/document_sources.h"

#include <utility>

#include "engine/cos/document/open.h"
#include "engine/cos/writer/write_document.h"
#include "engine/page_tree/walker.h"
#include "engine/render/geometry.h"

namespace pdfdrell::engine {

OpenError open_error_from_cos(const cos::CosError& e) {
  switch (e.kind()) {
    case cos::CosError::Kind::PasswordRequired: return OpenError::password_required();
    case cos::CosError::Kind::WrongPassword: return OpenError::wrong_password();
    default: return OpenError::unreadable(e.message());
  }
}

Expected<cos::Document, EngineError> open_page_source(std::shared_ptr<const ByteVector> bytes,
                                                      std::string_view name,
                                                      const cos::Document& receiver,
                                                      std::optional<std::string_view> password) {
  auto opened = cos::open_document(
      std::move(bytes), password ? cos::Credential::password(*password) : cos::Credential::none(),
      cos::kFullDecodeLimit);
  if (!opened) {
    switch (opened.error().kind()) {
      case cos::CosError::Kind::PasswordRequired:
        return make_unexpected(EngineError::could_not_use(name, SourceRefusal::password_protected()));
      case cos::CosError::Kind::WrongPassword:
        return make_unexpected(EngineError::could_not_use(name, SourceRefusal::wrong_password()));
      default:
        return make_unexpected(
            EngineError::could_not_use(name, SourceRefusal::message(opened.error().message())));
    }
  }
  if (opened->read_security) {
    const crypt::Permissions p = crypt::effective_permissions(*opened->read_security);
    if (!p.owner_access) {
      const std::uint32_t assembly =
          p.revision < 3 ? crypt::kPermissionModify : crypt::kPermissionAssemble;
      const bool may_assemble = (p.bits & assembly) != 0;
      const bool may_copy = (p.bits & crypt::kPermissionCopy) != 0;
      const bool same_security =
          receiver.read_security &&
          receiver.read_security->dictionary() == opened->read_security->dictionary();
      if (!may_assemble || (!may_copy && !same_security))
        return make_unexpected(EngineError::could_not_use(name, SourceRefusal::copy_not_allowed()));
    }
  }
  return std::move(*opened);
}

Expected<std::shared_ptr<const ByteVector>, EngineError> write_and_reopen(
    const cos::Document& document, std::optional<std::string_view> password) {
  auto written = cos::write_document(document, cos::SaveOptions{});
  if (!written) return make_unexpected(EngineError::write_failed(written.error().message()));
  auto bytes = std::make_shared<const ByteVector>(std::move(*written));
  const std::uint64_t expected = page_tree::walk_page_tree(document).size();
  if (auto checked = render::verify_page_count(bytes, password, expected); !checked)
    return make_unexpected(EngineError::reopen_failed(checked.error().message()));
  return bytes;
}

}  // namespace pdfdrell::engine
