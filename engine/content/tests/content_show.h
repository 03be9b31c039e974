// Operations in a readable form for table comparisons in the tests.
#pragma once

#include <string>
#include <vector>

#include "engine/cos/serialize.h"
#include "engine/content/operation.h"

namespace pdfdrell::content::testing {

inline std::string show_object(const cos::Object& o) {
  ByteVector out;
  cos::serialize_object(o, out);
  return std::string(as_chars(out));
}

// "1 0 0 1 0 0 cm [0,14)"; an inline image as "BI <<dict>> 'data' [s,e)".
inline std::string show(const Operation& op, bool with_span = true) {
  std::string out;
  if (op.inline_image) {
    out = "BI " + show_object(cos::Object(op.inline_image->dictionary)) + " '" +
          std::string(as_chars(op.inline_image->data)) + "'";
  } else {
    for (const cos::Object& o : op.operands) out += show_object(o) + " ";
    out += op.op;
  }
  if (with_span) out += " [" + std::to_string(op.start) + "," + std::to_string(op.end) + ")";
  return out;
}

inline std::vector<std::string> show_all(const std::vector<Operation>& ops, bool with_span = true) {
  std::vector<std::string> out;
  for (const Operation& op : ops) out.push_back(show(op, with_span));
  return out;
}

}  // namespace pdfdrell::content::testing
