// The error of an operating-system service: what kind of failure it was and
// the text shown to the user. Errors that come from the system keep its own
// wording; the few this component raises itself carry their own sentence.
#pragma once

#include <string>
#include <string_view>

namespace pdfdrell::platform {

enum class SystemErrorKind {
  NotFound,
  PermissionDenied,
  AlreadyExists,
  IsADirectory,
  NotADirectory,
  DirectoryNotEmpty,
  Unsupported,
  StorageFull,
  Other,
};

struct SystemError {
  SystemErrorKind kind = SystemErrorKind::Other;
  int os_code = 0;  // 0 when the error is this component's own
  std::string text;

  std::string_view message() const { return text; }
};

// "{system text} (os error {code})", with the kind the code stands for.
SystemError os_error(int code);
// The calling thread's last error (errno here).
SystemError last_os_error();
SystemError own_error(SystemErrorKind kind, std::string text);

}  // namespace pdfdrell::platform
