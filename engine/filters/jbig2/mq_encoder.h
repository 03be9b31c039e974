// The MQ arithmetic encoder that every JBIG2 codestream we write goes through,
// with the JBIG2 integer and symbol-identifier procedures on top of it. Only
// encoding lives here: JBIG2 data are decoded by the platform decoder.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "engine/base/bytes.h"

namespace pdfdrell::filters {

// One row of the probability estimation table: the LPS probability estimate
// and the next index after an MPS or LPS renormalisation.
struct MqStateRow {
  std::uint32_t qe;
  std::uint8_t nmps;
  std::uint8_t nlps;
  std::uint8_t switch_mps;
};

extern const std::array<MqStateRow, 47> kMqStateTable;

// A context state is one byte: bit 7 the more probable symbol, bits 0..6 the
// table index. Every state starts at 0.
using MqContext = std::uint8_t;

// One coder produces one codestream and is consumed by mq_flush.
struct MqEncoder {
  // Starts with one placeholder byte for the byte before the codestream, so
  // that carry propagation and bit stuffing never need a special case for
  // the first byte. It is dropped by mq_flush.
  ByteVector out{0};
  std::uint32_t a = 0x8000;
  std::uint32_t c = 0;
  std::uint32_t ct = 12;
};

void mq_byte_out(MqEncoder& e);

// Codes one decision in one context state. Runs once per coded pixel, so it
// stays inline; the common MPS case without renormalisation returns early.
inline void mq_encode(MqEncoder& e, MqContext& state, int bit) {
  const MqStateRow& row = kMqStateTable[state & 0x7F];
  const std::uint32_t qe = row.qe;
  const int mps = state >> 7;
  e.a -= qe;
  if (bit == mps) {
    if (e.a & 0x8000) {
      e.c += qe;
      return;
    }
    if (e.a < qe) {
      e.a = qe;
    } else {
      e.c += qe;
    }
    state = static_cast<MqContext>((state & 0x80) | row.nmps);
  } else {
    if (e.a < qe) {
      e.c += qe;
    } else {
      e.a = qe;
    }
    const int new_mps = row.switch_mps ? 1 - mps : mps;
    state = static_cast<MqContext>((new_mps << 7) | row.nlps);
  }
  do {
    e.a <<= 1;
    e.c <<= 1;
    if (--e.ct == 0) mq_byte_out(e);
  } while ((e.a & 0x8000) == 0);
}

// Terminates the codestream; every result ends with 0xFF 0xAC.
ByteVector mq_flush(MqEncoder e);

// Context tables of the integer procedures.
using IntegerContexts = std::array<MqContext, 512>;

// The IAx procedure: a signed value, or the out-of-band value when empty.
void encode_jbig2_integer(IntegerContexts& contexts, MqEncoder& e,
                          std::optional<std::int32_t> value);

// The IAID procedure: `code_length` bits of the identifier, most significant
// first; `contexts` holds 2^code_length states.
void encode_symbol_id(std::span<MqContext> contexts, MqEncoder& e, std::uint32_t id,
                      unsigned code_length);

}  // namespace pdfdrell::filters
