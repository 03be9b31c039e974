#include "engine/content/operation.h"

#include "engine/cos/serialize.h"

namespace pdfdrell::content {
namespace {

inline void put(ByteVector& out, std::string_view s) { out.insert(out.end(), s.begin(), s.end()); }

}  // namespace

Operation Operation::make(std::string_view op, std::vector<cos::Object> operands) {
  Operation out;
  out.op.assign(op);
  out.operands = std::move(operands);
  return out;
}

void Operation::write(ByteVector& out) const {
  if (inline_image) {
    put(out, "BI");
    for (const cos::DictionaryEntry& e : inline_image->dictionary) {
      out.push_back(' ');
      cos::write_name(e.key(), out);
      out.push_back(' ');
      cos::serialize_object(e.value, out);
    }
    put(out, " ID ");
    out.insert(out.end(), inline_image->data.begin(), inline_image->data.end());
    put(out, "\nEI\n");
    return;
  }
  for (const cos::Object& operand : operands) {
    cos::serialize_object(operand, out);
    out.push_back(' ');
  }
  put(out, op);
  out.push_back('\n');
}

ByteVector serialize_operations(std::span<const Operation> operations) {
  ByteVector out;
  for (const Operation& operation : operations) operation.write(out);
  return out;
}

}  // namespace pdfdrell::content
