// Reading content streams into operations. Reading never fails: what cannot
// be read is stepped over and counted, and the operations around it are kept.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "engine/base/bytes.h"
#include "engine/content/detail/scan_state.h"
#include "engine/content/operation.h"
#include "engine/cos/lexer.h"
#include "engine/cos/object.h"

namespace pdfdrell::content {

// For each boundary a caller passes (the end of one joined stream and the
// start of the next): whether a comment runs across it.
struct SegmentCommentFlags {
  bool starts_in_comment = false;  // the segment starting here begins inside a comment
  bool ends_in_comment = false;    // the segment ending here ends inside a comment

  friend bool operator==(const SegmentCommentFlags&, const SegmentCommentFlags&) = default;
};

// One pass over one buffer, an operation at a time. Borrows the buffer and the
// boundaries, which must outlive it; the operations it returns own their
// bytes. Once it has returned nothing it stays exhausted.
class ContentTokenizer {
 public:
  // `boundaries` ascending, usually empty.
  explicit ContentTokenizer(ByteSpan data, std::span<const std::size_t> boundaries = {});

  // The next operation, or nothing at the end of the buffer.
  std::optional<Operation> next();

  // One pair per boundary.
  const std::vector<SegmentCommentFlags>& comment_flags() const noexcept { return comment_flags_; }
  std::vector<SegmentCommentFlags> take_comment_flags() noexcept { return std::move(comment_flags_); }
  // Bytes and operands that could not be read (see parse_content).
  std::uint64_t skipped() const noexcept { return skipped_; }
  // Inline images whose extent our own fallback rules settled.
  std::uint64_t fallback_inline_images() const noexcept { return fallback_inline_images_; }

 private:
  void read_operand(std::size_t p, std::uint8_t first);
  std::optional<Operation> read_inline_image(std::size_t p);
  Operation take_operation(std::string_view op, std::size_t p);
  void push_operand(cos::Object operand, std::size_t p);
  void mark_comments(std::size_t from, std::size_t to);

  ByteSpan data_;
  cos::Lexer lexer_;
  detail::ScanState scan_;
  // Read but not yet claimed by an operator; reused so that its storage is
  // allocated once per pass.
  std::vector<cos::Object> operands_;
  std::size_t pending_start_ = 0;
  bool has_pending_start_ = false;
  std::span<const std::size_t> boundaries_;
  std::size_t next_boundary_ = 0;
  std::vector<SegmentCommentFlags> comment_flags_;
  std::uint64_t skipped_ = 0;
  std::uint64_t fallback_inline_images_ = 0;
  bool exhausted_ = false;
};

// The next operation of a tokenizer's pass.
inline std::optional<Operation> tokenize_content(ContentTokenizer& tokenizer) {
  return tokenizer.next();
}

struct ParsedContent {
  std::vector<Operation> operations;
  std::vector<SegmentCommentFlags> comment_flags;
  // Grows by 1 for a stray ) > ] { } byte or a rejected operand (by the bytes
  // of a rejected number over 64 bytes, by the rest of the buffer for an
  // unterminated literal string), by the bytes of a dropped inline image, and
  // by the number of operands left without an operator at the end.
  std::uint64_t skipped = 0;
  std::uint64_t fallback_inline_images = 0;
};

// A whole buffer: every operation in stream order with the pass's counts.
ParsedContent parse_content(ByteSpan data, std::span<const std::size_t> boundaries = {});

}  // namespace pdfdrell::content
