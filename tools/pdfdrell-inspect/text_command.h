// pdfdrell-inspect text and find: a page's text as the text extraction reads
// it, and the places where a query occurs.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>

#include "tools/pdfdrell-inspect/commands.h"

namespace pdfdrell::inspect {

struct TextCommand {
  std::optional<std::string> page;  // 1-based, as typed; absent: every page
};

struct FindCommand {
  std::string query;
  bool case_sensitive = false;
  bool whole_word = false;
};

// The text in reading order: lines end with LF, a form feed stands between
// pages.
int run_text(const CommonOptions& options, const TextCommand& text, std::ostream& out, std::ostream& err);

// One JSON line per occurrence: {"page":N,"text":T,"quads":[[x0,y0,...,x3,y3],...]}
// with one quadrilateral per line the occurrence spans, in page-text
// coordinates (points from the top-left of the displayed page).
int run_find(const CommonOptions& options, const FindCommand& find, std::ostream& out, std::ostream& err);

}  // namespace pdfdrell::inspect
