#include "engine/render/geometry.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace pdfdrell::render {
namespace {

constexpr float kTinySide = 0.000244140625f;  // 2^-12

// The version text when the parser's number is one we name.
std::optional<std::string> version_text(int v) {
  if ((v >= 10 && v <= 17) || v == 20) {
    return std::string{static_cast<char>('0' + v / 10), '.', static_cast<char>('0' + v % 10)};
  }
  return std::nullopt;
}

std::string header_version(ByteSpan bytes) {
  const std::size_t n = std::min<std::size_t>(bytes.size(), 2000);
  std::string_view head(reinterpret_cast<const char*>(bytes.data()), n);
  for (std::size_t p = head.find("%PDF-"); p != std::string_view::npos;
       p = head.find("%PDF-", p + 1)) {
    if (p + 8 > head.size()) break;
    const char major = head[p + 5], dot = head[p + 6], minor = head[p + 7];
    if (dot != '.') continue;
    if (major == '1' && minor >= '0' && minor <= '7') return {major, '.', minor};
    if (major == '2' && minor == '0') return "2.0";
  }
  return "1.0";
}

}  // namespace

std::string_view parser_error_name(ParserError error) {
  return detail::interpreter_failure_name(error);
}

Expected<ParsedPages, ParserError> parse_document_pages(
    std::shared_ptr<const ByteVector> bytes, std::optional<std::string_view> password) {
  auto parsed = detail::parse_interpreter_document(bytes, password);
  if (!parsed) return make_unexpected(parsed.error());
  ParsedPages out;
  out.pages = std::move(parsed->pages);
  if (auto v = version_text(parsed->version)) {
    out.version = *v;
  } else {
    out.version = header_version(*bytes);
  }
  out.found_by_rebuilding = parsed->found_by_rebuilding;
  out.encrypted = parsed->encrypted;
  return out;
}

std::array<float, 2> displayed_page_size(const ParsedPage& page) {
  const auto& m = page.media;
  const auto& c = page.crop;
  const double x0 = std::fmax(m[0], c[0]);
  const double y0 = std::fmax(m[1], c[1]);
  const double x1 = std::fmax(x0, std::fmin(m[2], c[2]));
  const double y1 = std::fmax(y0, std::fmin(m[3], c[3]));
  const double w = x1 - x0;
  const double h = y1 - y0;
  const float uu = page.user_unit;
  float base_w = 612, base_h = 792;
  if (!(std::fabs(static_cast<float>(w)) <= kTinySide) &&
      !(std::fabs(static_cast<float>(h)) <= kTinySide)) {
    float side = 1.0f / uu;
    if (std::isfinite(side) && uu * side < 1.0f)
      side = std::nextafter(side, std::numeric_limits<float>::infinity());
    base_w = static_cast<float>(std::fmax(w, side));
    base_h = static_cast<float>(std::fmax(h, side));
  }
  float width = base_w * uu;
  float height = base_h * uu;
  if (page.quarter_turns == 1 || page.quarter_turns == 3) std::swap(width, height);
  return {width, height};
}

PageInfo page_info(const ParsedPage& page, std::size_t index) {
  PageInfo info;
  const auto& m = page.media;
  const auto& c = page.crop;
  const double x0 = std::fmax(m[0], c[0]);
  const double y0 = std::fmax(m[1], c[1]);
  const double x1 = std::fmax(x0, std::fmin(m[2], c[2]));
  const double y1 = std::fmax(y0, std::fmin(m[3], c[3]));
  info.crop_box = {static_cast<float>(x0), static_cast<float>(y0), static_cast<float>(x1),
                   static_cast<float>(y1)};
  const auto [w, h] = displayed_page_size(page);
  if (!std::isfinite(w) || !std::isfinite(h) || w < 1 || h < 1) {
    info.width = 612;
    info.height = 792;
  } else {
    info.width = w;
    info.height = h;
  }
  info.rotation = static_cast<std::int16_t>(page.quarter_turns * 90);
  info.label = std::to_string(index + 1);
  return info;
}

std::vector<PageInfo> page_infos(const std::vector<ParsedPage>& pages) {
  std::vector<PageInfo> out;
  out.reserve(pages.size());
  for (std::size_t i = 0; i < pages.size(); ++i) out.push_back(page_info(pages[i], i));
  return out;
}

OverviewError OverviewError::from_parser(ParserError error, bool password_given) {
  switch (error) {
    case ParserError::PasswordProtected:
      return password_given ? wrong_password() : password_required();
    case ParserError::NoDocument:
      return unreadable("no readable page tree or cross-reference data was found");
    default:
      return encryption("encryption not supported: " + std::string(parser_error_name(error)));
  }
}

std::string OverviewError::message() const {
  switch (kind_) {
    case Kind::Unreadable: return "the file is not a readable PDF: " + text_;
    case Kind::PasswordRequired: return "the document is protected by a password";
    case Kind::WrongPassword: return "the password is incorrect";
    case Kind::Encryption: return text_;
  }
  return text_;
}

std::string crash_message(const std::exception_ptr& failure) {
  try {
    if (failure) std::rethrow_exception(failure);
  } catch (const std::exception& e) {
    return e.what();
  } catch (const char* text) {
    return text;
  } catch (const std::string& text) {
    return text;
  } catch (...) {
  }
  return "unknown panic";
}

Expected<ParsedPages, OverviewError> guarded_parse(std::shared_ptr<const ByteVector> bytes,
                                                   std::optional<std::string_view> password) {
  try {
    auto parsed = parse_document_pages(std::move(bytes), password);
    if (!parsed) return make_unexpected(OverviewError::from_parser(parsed.error(), password.has_value()));
    return std::move(*parsed);
  } catch (...) {
    return make_unexpected(
        OverviewError::unreadable("the parser crashed: " + crash_message(std::current_exception())));
  }
}

Expected<PageList, OverviewError> guarded_page_list(const ParsedPages& parsed) {
  try {
    return PageList{parsed.version, page_infos(parsed.pages)};
  } catch (...) {
    return make_unexpected(OverviewError::unreadable("the page tree could not be read: " +
                                                     crash_message(std::current_exception())));
  }
}

Expected<void, OverviewError> verify_page_count(std::shared_ptr<const ByteVector> bytes,
                                                std::optional<std::string_view> password,
                                                std::uint64_t expected) {
  auto parsed = guarded_parse(std::move(bytes), password);
  if (!parsed) return make_unexpected(std::move(parsed.error()));
  const std::uint64_t found = parsed->pages.size();
  if (found == expected) return {};
  return make_unexpected(OverviewError::unreadable("the edit changed the page count from " +
                                                   std::to_string(expected) + " to " +
                                                   std::to_string(found)));
}

}  // namespace pdfdrell::render
