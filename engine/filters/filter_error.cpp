#include "engine/filters/filter_error.h"

#include <utility>

namespace pdfdrell::filters {

FilterError FilterError::corrupt(std::string_view filter, std::string detail) {
  FilterError e;
  e.kind = Corrupt;
  e.filter = std::string(filter);
  e.detail = std::move(detail);
  return e;
}

FilterError FilterError::output_limit(std::uint64_t limit) {
  FilterError e;
  e.kind = OutputLimit;
  e.limit = limit;
  return e;
}

FilterError FilterError::unsupported(std::string text) {
  FilterError e;
  e.kind = Unsupported;
  e.text = std::move(text);
  return e;
}

FilterError FilterError::budget_spent() {
  FilterError e;
  e.kind = BudgetSpent;
  return e;
}

std::string FilterError::message() const { return filter_error_text(*this); }

std::string filter_error_text(const FilterError& e) {
  switch (e.kind) {
    case FilterError::Corrupt:
      return e.filter + ": corrupt data: " + e.detail;
    case FilterError::OutputLimit:
      return "decoded output exceeds the limit of " + std::to_string(e.limit) + " bytes";
    case FilterError::Unsupported:
      return "unsupported filter: " + e.text;
    case FilterError::BudgetSpent:
      return "more image decoding than one operation may do";
  }
  return {};
}

}  // namespace pdfdrell::filters
