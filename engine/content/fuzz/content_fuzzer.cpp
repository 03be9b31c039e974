// Reads arbitrary bytes as page content, writes the operations back and reads
// the result again. Reading must stay within the input and its limits, and
// written content must read back to the same operations without damage.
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

  const ByteVector written = serialize_operations(first.operations);
  const ParsedContent second = parse_content(written);
  require(second.skipped == 0);
  require(second.operations.size() == first.operations.size());
  require(serialize_operations(second.operations) == written);
  return 0;
}
