// pdfdrell-inspect report: the document structure report as one JSON object.
#pragma once

#include <iosfwd>

#include "tools/pdfdrell-inspect/commands.h"

namespace pdfdrell::inspect {

// Writes the report of the file (information, flags, pages with their
// labels and geometry, outline, layers, attachments, form fields, fonts with
// their substitution, comments, links, transitions and notes) to `out`; a
// file that does not open gives the engine's text on `err` and status 1.
int run_report(const CommonOptions& options, std::ostream& out, std::ostream& err);

}  // namespace pdfdrell::inspect
