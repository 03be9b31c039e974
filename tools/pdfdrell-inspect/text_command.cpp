#include "tools/pdfdrell-inspect/text_command.h"

#include <charconv>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <ostream>

#include "engine/render/geometry.h"
#include "engine/render/render_document.h"

namespace pdfdrell::inspect {
namespace {

std::optional<render::RenderDocument> open_document(const CommonOptions& options, std::ostream& err) {
  auto bytes = read_document_bytes(options, err);
  if (!bytes) return std::nullopt;
  std::optional<std::string_view> password;
  if (options.password) password = *options.password;
  // Opening failures in the engine's words before any page is read.
  auto parsed = render::guarded_parse(bytes, password);
  if (!parsed) {
    err << parsed.error().message() << "\n";
    return std::nullopt;
  }
  render::RenderOptions render_options;
  if (options.password) render_options.password = std::make_shared<const std::string>(*options.password);
  auto document = render::RenderDocument::open(bytes, render_options);
  if (!document.parsed()) {
    err << render::kNotParsed << "\n";
    return std::nullopt;
  }
  return document;
}

// The quadrilateral of each line stretch of [start, end): the first glyph's
// entering edge and the last glyph's leaving edge.
nlohmann::json hit_quads(const render::PageText& text, std::uint64_t start, std::uint64_t end) {
  nlohmann::json quads = nlohmann::json::array();
  std::uint64_t i = start;
  while (i < end) {
    std::uint64_t j = i;
    while (j + 1 < end && text.lines[j + 1] == text.lines[i]) ++j;
    const auto& a = text.glyphs[i].quad;
    const auto& b = text.glyphs[j].quad;
    quads.push_back({a[0].x, a[0].y, b[1].x, b[1].y, b[2].x, b[2].y, a[3].x, a[3].y});
    i = j + 1;
  }
  return quads;
}

}  // namespace

int run_text(const CommonOptions& options, const TextCommand& command, std::ostream& out, std::ostream& err) {
  std::optional<std::size_t> only;
  if (command.page) {
    std::size_t page = 0;
    const std::string& t = *command.page;
    const auto r = std::from_chars(t.data(), t.data() + t.size(), page);
    if (r.ec != std::errc() || r.ptr != t.data() + t.size() || page == 0) {
      err << "pdfdrell-inspect: PAGE must be a page number from 1\n";
      return 1;
    }
    only = page - 1;
  }
  auto document = open_document(options, err);
  if (!document) return 1;
  if (only && *only >= document->page_count()) {
    err << "page " << *only + 1 << " does not exist\n";
    return 1;
  }
  const std::size_t first = only.value_or(0);
  const std::size_t last = only ? *only + 1 : document->page_count();
  for (std::size_t page = first; page < last; ++page) {
    auto text = document->visit_page_text(page);
    if (!text) {
      err << "page " << page + 1 << ": " << text.error() << "\n";
      return 1;
    }
    if (page != first) out << '\f';
    const std::string s = text->text();
    out << s;
    if (!s.empty()) out << '\n';
    if (text->incomplete) err << "page " << page + 1 << ": the content could not be read completely\n";
  }
  return 0;
}

int run_find(const CommonOptions& options, const FindCommand& command, std::ostream& out, std::ostream& err) {
  auto document = open_document(options, err);
  if (!document) return 1;
  for (std::size_t page = 0; page < document->page_count(); ++page) {
    auto text = document->visit_page_text(page);
    if (!text) {
      err << "page " << page + 1 << ": " << text.error() << "\n";
      return 1;
    }
    for (const render::TextRange& hit : text->search(command.query, command.case_sensitive, command.whole_word,
                                                      std::numeric_limits<std::uint64_t>::max())) {
      nlohmann::json line;
      line["page"] = page + 1;
      line["text"] = text->text_range(hit.start, hit.end);
      line["quads"] = hit_quads(*text, hit.start, std::min<std::uint64_t>(hit.end, text->glyphs.size()));
      out << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
    }
  }
  return 0;
}

}  // namespace pdfdrell::inspect
