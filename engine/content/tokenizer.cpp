#include "engine/content/tokenizer.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>

#include "engine/content/detail/inline_image_reader.h"
#include "engine/cos/parser.h"

namespace pdfdrell::content {
namespace {

// What the first byte of a token starts, once white space and comments are
// behind: an operand for the object parser, a stray closing delimiter, or a
// run of regular bytes (an operator, BI, or true, false and null).
enum : std::uint8_t { kRun = 0, kOperand = 1, kStray = 2 };
constexpr std::array<std::uint8_t, 256> kTokenStart = [] {
  std::array<std::uint8_t, 256> t{};
  for (unsigned char c : std::string_view("0123456789(+-./<[")) t[c] = kOperand;
  for (unsigned char c : std::string_view(")>]{}")) t[c] = kStray;
  return t;
}();

// A rejected number longer than this is skipped whole instead of being
// retried from each of its bytes.
constexpr std::size_t kLongestRetriedNumber = 64;

}  // namespace

ContentTokenizer::ContentTokenizer(ByteSpan data, std::span<const std::size_t> boundaries)
    : data_(data), lexer_(data), scan_(data), boundaries_(boundaries),
      comment_flags_(boundaries.size()) {}

std::optional<Operation> ContentTokenizer::next() {
  if (exhausted_) return std::nullopt;
  const std::size_t n = data_.size();
  for (;;) {
    const std::size_t before = lexer_.position();
    lexer_.skip_whitespace();
    const std::size_t p = lexer_.position();
    if (next_boundary_ < boundaries_.size() && p > before) mark_comments(before, p);

    if (p >= n) {
      skipped_ += operands_.size();
      operands_.clear();
      has_pending_start_ = false;
      exhausted_ = true;
      return std::nullopt;
    }

    const std::uint8_t first = data_[p];
    switch (kTokenStart[first]) {
      case kOperand:
        read_operand(p, first);
        break;
      case kStray:
        lexer_.set_position(p + 1);
        ++skipped_;
        break;
      default: {
        const std::string_view run = lexer_.next_token();
        if (run == "BI") {
          if (auto image = read_inline_image(p)) return image;
        } else if (run == "null") {
          push_operand(cos::Object(), p);
        } else if (run == "true") {
          push_operand(cos::Object(true), p);
        } else if (run == "false") {
          push_operand(cos::Object(false), p);
        } else {
          return take_operation(run, p);
        }
        break;
      }
    }
  }
}

void ContentTokenizer::push_operand(cos::Object operand, std::size_t p) {
  if (!has_pending_start_) {
    pending_start_ = p;
    has_pending_start_ = true;
  }
  operands_.push_back(std::move(operand));
}

Operation ContentTokenizer::take_operation(std::string_view op, std::size_t p) {
  Operation out;
  out.op.assign(op);
  if (!operands_.empty()) {
    // Exactly sized: the pending list keeps its capacity for the next one.
    out.operands.reserve(operands_.size());
    std::move(operands_.begin(), operands_.end(), std::back_inserter(out.operands));
    operands_.clear();
  }
  out.start = has_pending_start_ ? pending_start_ : p;
  out.end = lexer_.position();
  has_pending_start_ = false;
  return out;
}

void ContentTokenizer::read_operand(std::size_t p, std::uint8_t first) {
  const bool container = first == '<' || first == '[';
  if (container && !scan_.may_read_container(p)) {
    ++skipped_;
    lexer_.set_position(p + 1);
    return;
  }
  // Each top-level operand gets the parser's whole object allowance.
  lexer_.reset_object_count();
  auto operand = cos::parse_object(lexer_, 0);
  if (operand) {
    push_operand(std::move(*operand), p);
    return;
  }
  // Pending operands survive the damage, so an operation's span may include
  // skipped bytes.
  const std::size_t n = data_.size();
  const std::size_t stopped = lexer_.position();
  const std::size_t consumed = stopped > p ? stopped - p : 0;
  if (first == '(') {
    // Only an unterminated string fails: nothing behind it can be told apart
    // from its text.
    skipped_ += n - p;
    lexer_.set_position(n);
    return;
  }
  if (!container && consumed > kLongestRetriedNumber) {
    skipped_ += consumed;
    lexer_.set_position(stopped);
    return;
  }
  // Retried from the next byte: an unclosed "[" loses only itself, and what
  // stood inside it is read as separate operands.
  if (container) scan_.note_failed_read(p, stopped);
  ++skipped_;
  lexer_.set_position(p + 1);
}

std::optional<Operation> ContentTokenizer::read_inline_image(std::size_t p) {
  const std::size_t after_bi = lexer_.position();
  InlineImageRead read = detail::read_inline_image(data_, p, after_bi, scan_);
  fallback_inline_images_ += read.fallback ? 1 : 0;
  // The image always ends behind its "BI"; the guard keeps the pass moving
  // whatever the interpreter answered.
  lexer_.set_position(std::max(read.end, after_bi));
  // Operands in front of an inline image belong to nothing; they are dropped
  // without being counted.
  operands_.clear();
  const std::size_t start = has_pending_start_ ? pending_start_ : p;
  has_pending_start_ = false;
  if (!read.image) {
    skipped_ += read.end > p ? read.end - p : 0;
    return std::nullopt;
  }
  Operation out;
  out.op = "BI";
  out.inline_image = std::move(read.image);
  out.start = start;
  out.end = read.end;
  return out;
}

// Marks the boundaries that comments in the skipped run [from, to) cover. A
// boundary b belongs to the comment when the byte before it (b - 1) lies in
// the comment; boundaries before the comment are passed without marks.
void ContentTokenizer::mark_comments(std::size_t from, std::size_t to) {
  const std::uint8_t* d = data_.data();
  std::size_t i = from;
  while (i < to && next_boundary_ < boundaries_.size()) {
    const void* hit = std::memchr(d + i, '%', to - i);
    if (!hit) return;
    const std::size_t c = static_cast<std::size_t>(static_cast<const std::uint8_t*>(hit) - d);
    std::size_t e = c + 1;
    while (e < to && d[e] != '\r' && d[e] != '\n') ++e;
    while (next_boundary_ < boundaries_.size()) {
      const std::size_t b = boundaries_[next_boundary_];
      const std::size_t last = b == 0 ? 0 : b - 1;
      if (last >= e) break;  // behind this comment: left for later ones
      if (last >= c) {
        comment_flags_[next_boundary_].ends_in_comment = true;
        if (next_boundary_ + 1 < comment_flags_.size())
          comment_flags_[next_boundary_ + 1].starts_in_comment = true;
      }
      ++next_boundary_;
    }
    i = e;
  }
}

ParsedContent parse_content(ByteSpan data, std::span<const std::size_t> boundaries) {
  ContentTokenizer tokenizer(data, boundaries);
  ParsedContent out;
  while (auto operation = tokenizer.next()) out.operations.push_back(std::move(*operation));
  out.comment_flags = tokenizer.take_comment_flags();
  out.skipped = tokenizer.skipped();
  out.fallback_inline_images = tokenizer.fallback_inline_images();
  return out;
}

}  // namespace pdfdrell::content
