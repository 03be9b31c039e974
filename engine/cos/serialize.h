// PDF syntax for single values. Compact: no line breaks except the fixed ones
// of stream and indirect-object framing, no blank between dictionary entries,
// one blank between array items. Writing appends to the caller's buffer and
// cannot fail.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/base/bytes.h"
#include "engine/cos/object.h"

namespace pdfdrell::cos {

void serialize_object(const Object& object, ByteVector& out);
void write_dictionary(const Dictionary& dict, ByteVector& out);
// A solidus and the name's bytes, with delimiters, # and bytes outside
// 0x21..0x7E as #XX.
void write_name(std::string_view name, ByteVector& out);
void write_decimal(std::uint64_t value, ByteVector& out);
// "{number} {generation} obj\n", the object, "\nendobj\n".
void write_indirect_object(std::uint32_t number, std::uint16_t generation, const Object& object,
                           ByteVector& out);

// A real as the writer gives it: whole values within ±2147483647 as integers,
// others as the shortest text that reads back exactly, never with an exponent;
// NaN and infinities as 0.
void write_real(double value, ByteVector& out);

// serialize_object into a fresh string, for callers that build text.
std::string serialize_to_string(const Object& object);

// The PDF date of a moment in UTC: D:YYYYMMDDHHmmSSZ.
std::string pdf_date_utc(std::int64_t seconds_since_epoch);

}  // namespace pdfdrell::cos
