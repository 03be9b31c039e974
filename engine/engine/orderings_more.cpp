#include "engine/engine/orderings_more.h"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "engine/engine/orderings.h"

namespace pdfdrell::engine {

namespace {

enum class Part : std::uint8_t { Prefix, Root, Current, Parent, Name };
struct Component {
  Part part;
  std::string_view text;
};

std::vector<Component> components(std::string_view p) {
  std::vector<Component> out;
  bool verbatim = false;
  std::size_t i = 0;
  auto is_sep = [&](char c) { return c == '\\' || (!verbatim && c == '/'); };
  if (p.size() >= 4 && p.substr(0, 4) == "\\\\?\\") {
    verbatim = true;
    std::size_t end = p.find('\\', 4);
    if (end != std::string_view::npos && p.substr(4, 4) == "UNC\\") {
      end = p.find('\\', 8);
      if (end != std::string_view::npos) end = p.find('\\', end + 1);
    }
    if (end == std::string_view::npos) end = p.size();
    out.push_back({Part::Prefix, p.substr(0, end)});
    i = end;
  } else if (p.size() >= 2 && (p[0] == '\\' || p[0] == '/') && (p[1] == '\\' || p[1] == '/')) {
    // \\server\share
    std::size_t j = 2;
    while (j < p.size() && !is_sep(p[j])) ++j;
    if (j < p.size()) ++j;
    while (j < p.size() && !is_sep(p[j])) ++j;
    out.push_back({Part::Prefix, p.substr(0, j)});
    i = j;
  } else if (p.size() >= 2 && p[1] == ':' &&
             ((p[0] >= 'A' && p[0] <= 'Z') || (p[0] >= 'a' && p[0] <= 'z'))) {
    out.push_back({Part::Prefix, p.substr(0, 2)});
    i = 2;
  }
  if (i < p.size() && is_sep(p[i])) {
    out.push_back({Part::Root, {}});
    while (i < p.size() && is_sep(p[i])) ++i;
  }
  bool first = true;
  while (i < p.size()) {
    std::size_t j = i;
    while (j < p.size() && !is_sep(p[j])) ++j;
    const std::string_view name = p.substr(i, j - i);
    if (name == ".") {
      if (first && out.empty()) out.push_back({Part::Current, name});
    } else if (name == "..") {
      out.push_back({Part::Parent, name});
    } else if (!name.empty()) {
      out.push_back({Part::Name, name});
    }
    first = false;
    i = j;
    while (i < p.size() && is_sep(p[i])) ++i;
  }
  return out;
}

}  // namespace

int compare_paths(std::string_view a, std::string_view b) {
  const auto ca = components(a);
  const auto cb = components(b);
  const std::size_t n = std::min(ca.size(), cb.size());
  for (std::size_t i = 0; i < n; ++i) {
    if (ca[i].part != cb[i].part) return ca[i].part < cb[i].part ? -1 : 1;
    if (const int c = ca[i].text.compare(cb[i].text); c != 0) return c < 0 ? -1 : 1;
  }
  if (ca.size() == cb.size()) return 0;
  return ca.size() < cb.size() ? -1 : 1;
}

void order_installed_fonts(std::vector<InstalledFontFile>& fonts) {
  std::stable_sort(fonts.begin(), fonts.end(), [](const InstalledFontFile& a, const InstalledFontFile& b) {
    if (a.postscript_name != b.postscript_name) return a.postscript_name < b.postscript_name;
    return compare_paths(a.path, b.path) < 0;
  });
}

void order_paths(std::vector<std::string>& paths) {
  std::stable_sort(paths.begin(), paths.end(),
                   [](const std::string& a, const std::string& b) { return compare_paths(a, b) < 0; });
}

void order_text_styles(std::vector<TextStyleEntry>& styles) {
  std::stable_sort(styles.begin(), styles.end(), [](const TextStyleEntry& a, const TextStyleEntry& b) {
    if (total_order_less(b.size, a.size)) return true;
    if (total_order_less(a.size, b.size)) return false;
    return a.lines > b.lines;
  });
}

void order_page_lines(std::vector<StyledLine>& lines) {
  auto row = [](const StyledLine& l) { return std::round(l.top * 10); };
  std::stable_sort(lines.begin(), lines.end(), [&](const StyledLine& a, const StyledLine& b) {
    const double ra = row(a), rb = row(b);
    if (total_order_less(rb, ra)) return true;
    if (total_order_less(ra, rb)) return false;
    return total_order_less(a.left, b.left);
  });
}

std::optional<SummaryOrder> parse_summary_order(std::string_view text) {
  auto same = [&](std::string_view name) {
    if (text.size() != name.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
      char c = text[i];
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
      if (c != name[i]) return false;
    }
    return true;
  };
  if (same("page")) return SummaryOrder::Page;
  if (same("author")) return SummaryOrder::Author;
  if (same("date")) return SummaryOrder::Date;
  if (same("type")) return SummaryOrder::Type;
  return std::nullopt;
}

void order_summary_entries(std::vector<SummaryEntry>& entries, SummaryOrder order) {
  switch (order) {
    case SummaryOrder::Page: return;
    case SummaryOrder::Author:
      std::stable_sort(entries.begin(), entries.end(),
                       [](const SummaryEntry& a, const SummaryEntry& b) { return a.author < b.author; });
      return;
    case SummaryOrder::Date:
      std::stable_sort(entries.begin(), entries.end(),
                       [](const SummaryEntry& a, const SummaryEntry& b) { return a.date < b.date; });
      return;
    case SummaryOrder::Type:
      std::stable_sort(entries.begin(), entries.end(), [](const SummaryEntry& a, const SummaryEntry& b) {
        return a.kind_label < b.kind_label;
      });
      return;
  }
}

}  // namespace pdfdrell::engine
