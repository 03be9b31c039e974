// One operation of a content stream (an operator with its operands, or an
// inline image) and the writing of operations back into content bytes.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/bytes.h"
#include "engine/content/inline_image.h"
#include "engine/cos/object.h"

namespace pdfdrell::content {

struct Operation {
  // The operator keyword as written; "BI" for an inline image.
  std::string op;
  // In stream order; always empty for an inline image.
  std::vector<cos::Object> operands;
  std::optional<InlineImage> inline_image;
  // The bytes the operation came from, [start, end): from its first operand
  // (or the operator when there is none) to just behind the operator, or for
  // an inline image to where reading of the image ended. Both 0 for
  // operations the program makes.
  std::size_t start = 0;
  std::size_t end = 0;

  // A new operation with no inline image and an empty span.
  static Operation make(std::string_view op, std::vector<cos::Object> operands = {});

  // Appends the operation in the system's form: each operand followed by one
  // space, then the operator and LF; an inline image as "BI", its entries,
  // " ID ", the data unchanged, LF, "EI", LF.
  void write(ByteVector& out) const;
};

// The operations written one after another.
ByteVector serialize_operations(std::span<const Operation> operations);

}  // namespace pdfdrell::content
