// Files a document carries, read out of the session's current bytes.
#include "engine/engine/session.h"
#include "engine/render/inspect/attachments.h"

namespace pdfdrell::engine {

std::span<const render::AttachmentRecord> Session::attachments() const noexcept {
  if (!report_) return {};
  return report_->attachments;
}

Expected<ByteVector, std::string> Session::read_attachment_bytes(std::size_t index) const {
  const std::span<const render::AttachmentRecord> list = attachments();
  if (index >= list.size()) return make_unexpected(std::string("no such attachment"));
  std::optional<ByteSpan> password;
  if (password_) password = as_bytes(password_->view());
  // The display copy holds the document as last changed, so an attachment
  // reads as the user sees it listed.
  return render::read_attachment(display_bytes_, password, list[index]);
}

}  // namespace pdfdrell::engine
