// Turning the bytes of names and strings into the texts the inspection
// reports, and charging them to a byte budget so that a hostile file cannot
// make a report of unbounded size.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pdfdrell::render {

// Bytes as UTF-8, each invalid sequence replaced by U+FFFD.
std::string lossy_utf8(std::string_view bytes);

// Whether the bytes are valid UTF-8 as they stand.
bool is_valid_utf8(std::string_view bytes);

// The text of a PDF String (UTF-16BE or UTF-8 after their byte-order marks,
// else PDFDocEncoding). Never fails.
std::string pdf_string_text(std::string_view bytes);

// Unicode white space (the White_Space property).
bool is_unicode_white_space(char32_t c) noexcept;

// Removes white space from both ends of UTF-8 text.
std::string_view trim_white_space(std::string_view text) noexcept;
// Removes NUL characters from both ends.
std::string_view trim_nul(std::string_view text) noexcept;

// Bytes decoded as UTF-8 (each invalid sequence replaced), charged to the
// report's allowance: nothing and no charge when the raw bytes alone do not
// fit; nothing with the raw length charged when the decoded text does not
// fit; otherwise the larger of the two lengths is charged.
std::optional<std::string> decode_utf8_within_budget(std::string_view bytes, std::uint64_t& budget);
// The same for the bytes of a String, decoded as a PDF text string.
std::optional<std::string> decode_text_within_budget(std::string_view bytes, std::uint64_t& budget);

// The names the inspection steps call them by.
inline std::optional<std::string> budgeted_lossy_text(std::string_view bytes, std::uint64_t& budget) {
  return decode_utf8_within_budget(bytes, budget);
}
inline std::optional<std::string> budgeted_string_text(std::string_view bytes, std::uint64_t& budget) {
  return decode_text_within_budget(bytes, budget);
}

// The first `characters` characters of UTF-8 text (all of it when shorter).
std::string_view first_characters(std::string_view text, std::size_t characters) noexcept;

// The words of UTF-8 text separated by Unicode white space.
std::vector<std::string_view> split_white_space(std::string_view text);

// The characters of UTF-8 text (invalid sequences as U+FFFD).
std::u32string code_points(std::string_view text);

// The PDFDocEncoding byte of a character; none when the encoding lacks it.
std::optional<unsigned char> pdfdoc_encode_char(char32_t c) noexcept;

// Reduces a budget by `amount`, never below 0.
inline void charge(std::uint64_t& budget, std::uint64_t amount) noexcept {
  budget = budget > amount ? budget - amount : 0;
}

}  // namespace pdfdrell::render
