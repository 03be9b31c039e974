// Opening bytes the engine holds (another document's pages, a document just
// written) with the decode limit of 1 GiB, and what they may be used for.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "engine/base/bytes.h"
#include "engine/base/expected.h"
#include "engine/cos/document.h"
#include "engine/engine/engine_error.h"
#include "engine/engine/open_error.h"

namespace pdfdrell::engine {

// Opens another document to copy its pages into `receiver`. A source that
// needs a password, has a wrong one, can't be read, or whose permissions
// forbid copying pages (copy and page assembly; modify before revision 3) is
// refused with CouldNotUse "{name}: {reason}". Only copying missing is
// forgiven when the source's security settings equal the receiver's.
Expected<cos::Document, EngineError> open_page_source(std::shared_ptr<const ByteVector> bytes,
                                                      std::string_view name,
                                                      const cos::Document& receiver,
                                                      std::optional<std::string_view> password = {});

// Writes a document whole, reads it back once (1 GiB) and checks that the
// page count survived. The written bytes, or WriteFailed / ReopenFailed.
Expected<std::shared_ptr<const ByteVector>, EngineError> write_and_reopen(
    const cos::Document& document, std::optional<std::string_view> password);

// An object-model opening failure in the words of OpenError.
OpenError open_error_from_cos(const cos::CosError& error);

}  // namespace pdfdrell::engine
