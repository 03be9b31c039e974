#include "engine/platform/system_error.h"

#include <cerrno>
#include <system_error>

namespace pdfdrell::platform {
namespace {

SystemErrorKind kind_of(int code) {
  switch (code) {
    case ENOENT: return SystemErrorKind::NotFound;
    case EACCES:
    case EPERM: return SystemErrorKind::PermissionDenied;
    case EEXIST: return SystemErrorKind::AlreadyExists;
    case EISDIR: return SystemErrorKind::IsADirectory;
    case ENOTDIR: return SystemErrorKind::NotADirectory;
    case ENOTEMPTY: return SystemErrorKind::DirectoryNotEmpty;
    case ENOTSUP: return SystemErrorKind::Unsupported;
    case ENOSPC:
    case EDQUOT: return SystemErrorKind::StorageFull;
    default: return SystemErrorKind::Other;
  }
}

}  // namespace

SystemError os_error(int code) {
  std::string text = std::system_category().message(code);
  text += " (os error ";
  text += std::to_string(code);
  text += ')';
  return SystemError{kind_of(code), code, std::move(text)};
}

SystemError last_os_error() { return os_error(errno); }

SystemError own_error(SystemErrorKind kind, std::string text) {
  return SystemError{kind, 0, std::move(text)};
}

}  // namespace pdfdrell::platform
