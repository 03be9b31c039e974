// Following a link into another PDF file by a named destination: the page
// and view the name stands for in that file's bytes, without opening it as
// an engine session.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/base/bytes.h"
#include "engine/render/inspect/destination.h"

namespace pdfdrell::render {

// The name written one byte per character in PDFDocEncoding; none when some
// character has no byte there.
std::optional<std::string> pdfdoc_form(std::string_view name);

// Reads the document strictly first and, when that cannot serve (it does not
// open, or an object failed to load), tolerantly. Never fails: every failure
// is no destination.
std::optional<ResolvedDestination> resolve_named_destination(std::shared_ptr<const ByteVector> bytes,
                                                             std::optional<ByteSpan> password,
                                                             std::string_view name);

}  // namespace pdfdrell::render
