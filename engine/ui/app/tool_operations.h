// Operations that tools and dialogs build from their settings: the pages of
// the printer-marks dialog, the PDF/A conversion with its follow-up check and
// the proposed name of a size-reduced copy.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pdfdrell::engine {
class Session;
}

namespace pdfdrell::ui::app {

// The page choice of the printer-marks dialog; range ends count from 1.
struct MarksPageChoice {
  enum class Kind : std::uint8_t { All, Current, Range };
  Kind kind = Kind::All;
  std::uint64_t first = 1;
  std::uint64_t last = 1;
};
// The page indices the marks go on.
std::vector<std::uint64_t> printer_marks_pages(const MarksPageChoice& choice, std::uint64_t current_page,
                                               std::uint64_t page_count);
// The dialog's one distance setting as the operation takes it: 0 unless positive.
double printer_marks_distance(double distance);

// "Report.pdf" gives "Report (reduced).pdf".
std::string reduced_copy_name(std::string_view name);

// The PDF/A conformance check of a document for a level: the problems it
// finds, as texts. The preflight subsystem supplies it.
using PdfaChecker = std::function<std::vector<std::string>(const engine::Session&, bool pdfa_3b)>;

// "PDF/A-2b" or "PDF/A-3b".
std::string_view pdfa_level_name(bool pdfa_3b);

// The notice after a conversion left `remaining` findings (none: no list).
std::string pdfa_conversion_notice(std::optional<std::size_t> remaining, bool pdfa_3b);

}  // namespace pdfdrell::ui::app
