// An open file as the operating system knows it.
#pragma once

namespace pdfdrell::platform {

// A POSIX descriptor here; a Windows build would make this its HANDLE.
using NativeFile = int;
inline constexpr NativeFile kNoFile = -1;

}  // namespace pdfdrell::platform
