// Reads arbitrary bytes as page content, writes the operations back and reads
// the result again. Reading must stay within the input and its limits, and
// written content must read back to the same operations without damage.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/content/operation.h"
#include "engine/content/tokenizer.h"

namespace {

using namespace pdfdrell;
using namespace pdfdrell::content;

void require(bool condition) {
  if (!condition) std::abort();
}

// Damage can leave two whole numbers in front of an operator R ("1 0< R"
// loses its "<"). Written back, "1 0 R" is a reference, so such content does
// not read back the same; the operator R does not exist, so nothing real is
// lost.
bool written_as_digits(const cos::Object& o) {
  if (auto i = o.as_integer()) return *i >= 0;
  // Whole reals in the integer range are written as integers; -0 as "0".
  if (auto r = o.as_real()) return *r >= 0 && *r <= 2147483647.0 && *r == std::trunc(*r);
  return false;
}

bool writes_as_reference(const Operation& op) {
  if (op.op != "R" || op.operands.size() < 2) return false;
  return written_as_digits(op.operands[op.operands.size() - 2]) &&
         written_as_digits(op.operands.back());
}

// Binary bytes outside an image's data are what tells the search for an
// image's end that it has not yet reached the end. Written content has such
// bytes only in image data and in operators made of them, which exist only in
// damaged content: an inline image followed by such an operator and a stray
// "EI" operator reads back as one longer image.
bool binary_operator_behind_image(const ParsedContent& parsed) {
  bool image = false;
  for (const Operation& op : parsed.operations) {
    if (op.inline_image) {
      image = true;
      continue;
    }
    if (!image) continue;
    for (unsigned char c : op.op)
      if (c >= 0x80) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const ByteSpan input(data, size);
  // Boundaries as a caller joining three streams would pass them.
  const std::vector<std::size_t> boundaries = {size / 3, size / 2, size};
  const ParsedContent first = parse_content(input, boundaries);
  require(first.comment_flags.size() == boundaries.size());
  require(first.skipped <= size);
  std::size_t previous_end = 0;
  for (const Operation& op : first.operations) {
    require(previous_end <= op.start && op.start <= op.end && op.end <= size);
    require(!op.inline_image || op.operands.empty());
    previous_end = op.end;
  }

  for (const Operation& op : first.operations)
    if (writes_as_reference(op)) return 0;
  if (binary_operator_behind_image(first)) return 0;

  const ByteVector written = serialize_operations(first.operations);
  const ParsedContent second = parse_content(written);
  require(second.skipped == 0);
  require(second.operations.size() == first.operations.size());
  require(serialize_operations(second.operations) == written);
  return 0;
}
