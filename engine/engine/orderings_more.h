// The orders of font files found on the computer, folder entries, a
// document's text styles, the lines of one page and the entries of a
// comments summary. Stable sorts with total-order comparators, as in
// orderings.h.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pdfdrell::engine {

// Paths compared component by component: a prefix (a drive such as C: or a
// share) before a root separator, a root before ".", "." before "..", ".."
// before a name; names by their bytes. "/" and "\" both separate (after a
// verbatim prefix \\?\ only "\"); repeated and trailing separators and "."
// after the first component count for nothing. Negative, zero or positive.
int compare_paths(std::string_view a, std::string_view b);

struct InstalledFontFile {
  std::string path;
  std::string family_name;
  std::string postscript_name;
};
// By PostScript name, then path.
void order_installed_fonts(std::vector<InstalledFontFile>& fonts);
// The entries of one folder.
void order_paths(std::vector<std::string>& paths);

struct TextStyleEntry {
  std::string font;
  double size = 0;
  bool bold = false, italic = false;
  std::string sample;
  std::uint64_t lines = 0;
  std::uint64_t pages = 0;
};
// Larger sizes first; among equal sizes the more used style first.
void order_text_styles(std::vector<TextStyleEntry>& styles);

struct StyledLine {
  std::string text;
  std::string font;
  double size = 0;
  bool bold = false, italic = false;
  std::uint64_t page = 0;
  double top = 0, bottom = 0, left = 0, right = 0;
};
// Rows from the top of the page down (a row is the top rounded to a tenth),
// each row from left to right.
void order_page_lines(std::vector<StyledLine>& lines);

enum class SummaryOrder : std::uint8_t { Page = 0, Author = 1, Date = 2, Type = 3 };
// "page", "author", "date" or "type" in any ASCII case; anything else none.
std::optional<SummaryOrder> parse_summary_order(std::string_view text);

// One top-level comment of a comments summary; the texts view the comment
// record, which outlives the entry.
struct SummaryEntry {
  std::uint64_t number = 0;  // 1-based among consecutive comments of its page
  std::size_t comment = 0;   // index of the comment record
  std::optional<std::string_view> author;
  std::optional<std::string_view> date;
  std::string_view kind_label;
};
// By author, date (as text) or kind label; page order leaves the list as it is.
void order_summary_entries(std::vector<SummaryEntry>& entries, SummaryOrder order);

}  // namespace pdfdrell::engine
