// Page geometry as the page interpreter's parser reports it, and the errors
// of opening a document that the user sees.
#pragma once

#include <array>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/bytes.h"
#include "engine/base/expected.h"
#include "engine/render/detail/mupdf/interpreter.h"

namespace pdfdrell::render {

struct PageInfo {
  std::string label;                  // 1-based number, or the page-label text
  std::array<float, 4> crop_box{};    // crop box within the media box, PDF space
  float width = 612;                  // displayed size in points: user unit and
  float height = 792;                 // rotation applied
  std::int16_t rotation = 0;          // clockwise degrees: 0, 90, 180 or 270
};

using ParsedPage = detail::InterpreterPage;
using ParserError = detail::InterpreterFailure;

struct ParsedPages {
  std::vector<ParsedPage> pages;
  std::string version;  // "1.0" to "1.7" or "2.0"
  bool found_by_rebuilding = false;
  bool encrypted = false;  // the file names an encryption dictionary
};

// The parser's name of an error ("MissingIDEntry", "PasswordProtected",
// "InvalidEncryption", "UnsupportedAlgorithm").
std::string_view parser_error_name(ParserError error);

// Parses with the page interpreter; an absent password is the empty one.
Expected<ParsedPages, ParserError> parse_document_pages(
    std::shared_ptr<const ByteVector> bytes, std::optional<std::string_view> password);

// The page's geometry; `index` is 0-based.
PageInfo page_info(const ParsedPage& page, std::size_t index);
std::vector<PageInfo> page_infos(const std::vector<ParsedPage>& pages);

// The size of the displayed page in points as the renderer draws it (the
// visible box times the user unit, turned): not finite, or tiny, for a
// broken page. The 612 x 792 default stands in for a box with no area.
std::array<float, 2> displayed_page_size(const ParsedPage& page);

class OverviewError {
 public:
  enum class Kind : std::uint8_t { Unreadable, PasswordRequired, WrongPassword, Encryption };

  static OverviewError unreadable(std::string text) { return {Kind::Unreadable, std::move(text)}; }
  static OverviewError password_required() { return {Kind::PasswordRequired, {}}; }
  static OverviewError wrong_password() { return {Kind::WrongPassword, {}}; }
  static OverviewError encryption(std::string text) { return {Kind::Encryption, std::move(text)}; }
  // From the parser's error; `password_given` counts an empty password too.
  static OverviewError from_parser(ParserError error, bool password_given);

  Kind kind() const noexcept { return kind_; }
  const std::string& text() const noexcept { return text_; }
  std::string message() const;

  friend bool operator==(const OverviewError&, const OverviewError&) = default;

 private:
  OverviewError(Kind kind, std::string text) : kind_(kind), text_(std::move(text)) {}
  Kind kind_;
  std::string text_;
};

inline std::string message(const OverviewError& e) { return e.message(); }

// The parse with its failures in the user's words; an internal failure inside
// it becomes "the parser crashed: ...".
Expected<ParsedPages, OverviewError> guarded_parse(std::shared_ptr<const ByteVector> bytes,
                                                   std::optional<std::string_view> password);

// The version text and the page list; an internal failure becomes "the page
// tree could not be read: ...".
struct PageList {
  std::string version;
  std::vector<PageInfo> pages;
};
Expected<PageList, OverviewError> guarded_page_list(const ParsedPages& parsed);

// Checks the page count of rewritten bytes after an edit.
Expected<void, OverviewError> verify_page_count(std::shared_ptr<const ByteVector> bytes,
                                                std::optional<std::string_view> password,
                                                std::uint64_t expected);

// The text of a caught internal failure, "unknown panic" when it has none.
std::string crash_message(const std::exception_ptr& failure);

}  // namespace pdfdrell::render
