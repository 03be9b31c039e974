// The reading state over PDF syntax that every reader of the file uses, and
// the byte classes of that syntax.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>

#include "engine/base/bytes.h"

namespace pdfdrell::cos {

namespace detail {
enum : std::uint8_t { kRegular = 0, kWhite = 1, kDelimiter = 2 };
inline constexpr std::array<std::uint8_t, 256> kByteClass = [] {
  std::array<std::uint8_t, 256> t{};
  for (unsigned char c : {0x00, 0x09, 0x0A, 0x0C, 0x0D, 0x20}) t[c] = kWhite;
  for (unsigned char c : std::string_view("%()/<>[]{}")) t[c] = kDelimiter;
  return t;
}();
}  // namespace detail

// White space: NUL, TAB, LF, FF, CR and space.
constexpr bool is_whitespace(std::uint8_t b) noexcept { return detail::kByteClass[b] == detail::kWhite; }
// The ten delimiters: % ( ) / < > [ ] { }
constexpr bool is_delimiter(std::uint8_t b) noexcept {
  return detail::kByteClass[b] == detail::kDelimiter;
}
// Every other byte, 0x80 and up included.
constexpr bool is_regular(std::uint8_t b) noexcept { return detail::kByteClass[b] == detail::kRegular; }

// Borrowed bytes, a position and the count of objects parsed in the current
// top-level parse. A plain value owned by one caller on one thread. The
// position may be set past the end; every read treats that as the end.
class Lexer {
 public:
  explicit Lexer(ByteSpan data, std::size_t position = 0) noexcept
      : data_(data), pos_(position) {}
  explicit Lexer(std::string_view text, std::size_t position = 0) noexcept
      : Lexer(as_bytes(text), position) {}

  ByteSpan data() const noexcept { return data_; }
  std::size_t size() const noexcept { return data_.size(); }
  std::size_t position() const noexcept { return pos_; }
  void set_position(std::size_t p) noexcept { pos_ = p; }
  bool at_end() const noexcept { return pos_ >= data_.size(); }
  // The byte at the position, or -1 at the end.
  int peek() const noexcept { return pos_ < data_.size() ? data_[pos_] : -1; }
  int peek_at(std::size_t offset) const noexcept {
    return offset < data_.size() ? data_[offset] : -1;
  }

  // Callers reset the count before each top-level parse_object; it bounds the
  // objects of one top-level object.
  void reset_object_count() noexcept { objects_ = 0; }
  std::uint64_t object_count() const noexcept { return objects_; }
  std::uint64_t count_object() noexcept {
    if (objects_ != std::numeric_limits<std::uint64_t>::max()) ++objects_;
    return objects_;
  }

  // Skips white space and comments (a comment runs from % to the next CR or LF).
  void skip_whitespace() noexcept {
    const std::uint8_t* d = data_.data();
    const std::size_t n = data_.size();
    std::size_t p = pos_;
    while (p < n) {
      const std::uint8_t c = d[p];
      if (detail::kByteClass[c] == detail::kWhite) {
        ++p;
      } else if (c == '%') {
        ++p;
        while (p < n && d[p] != '\r' && d[p] != '\n') ++p;
      } else {
        break;
      }
    }
    if (p > pos_) pos_ = p;
  }

  // The run of regular bytes starting exactly at the position (possibly
  // empty); no white space is skipped first. The position moves past it.
  std::string_view next_token() noexcept {
    const std::size_t n = data_.size();
    if (pos_ >= n) return {};
    const std::size_t begin = pos_;
    std::size_t p = begin;
    while (p < n && detail::kByteClass[data_[p]] == detail::kRegular) ++p;
    pos_ = p;
    return {reinterpret_cast<const char*>(data_.data()) + begin, p - begin};
  }

  // Skips white space and comments, then matches the keyword when white space,
  // a delimiter or the end follows it. On failure the skipped white space
  // stays consumed.
  bool match_keyword(std::string_view keyword) noexcept;

 private:
  ByteSpan data_;
  std::size_t pos_;
  std::uint64_t objects_ = 0;
};

}  // namespace pdfdrell::cos
