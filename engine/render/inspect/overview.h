// What opening a document needs at once: the geometry of every page, the PDF
// version and size, notes about repairs, and the structure report. Every
// step that could crash is guarded, so a damaged file yields a report with a
// note or an error text, never a crash of the caller.
#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "engine/base/bytes.h"
#include "engine/base/expected.h"
#include "engine/render/geometry.h"
#include "engine/render/inspect/report.h"
#include "engine/render/system_font/font_substitution.h"

namespace pdfdrell::render {

// The fonts inventory explains substitutions with the font subsystem's
// decision unless another one is given.
Expected<DocumentReport, OverviewError> read_document_overview(
    std::shared_ptr<const ByteVector> bytes, std::optional<std::string_view> password,
    const FontSubstitutionFn& font_substitution = font_substitution_decision());

}  // namespace pdfdrell::render
