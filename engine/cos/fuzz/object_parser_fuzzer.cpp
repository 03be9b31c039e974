// Feeds arbitrary bytes to the direct-object parser; every input must end in
// an object or a syntax error, within the parser's own limits. What parses
// must also survive the writer: its text parses again and writes the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "engine/cos/parser.h"
#include "engine/cos/serialize.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace pdfdrell::cos;
  Lexer lexer(pdfdrell::ByteSpan(data, size));
  // Read objects one after another, as the content and xref readers do.
  for (int i = 0; i < 64 && !lexer.at_end(); ++i) {
    lexer.reset_object_count();
    const std::size_t before = lexer.position();
    auto obj = parse_object(lexer, 0);
    if (!obj) {
      if (lexer.position() == before) break;
      continue;
    }
    // Integral reals come back as integers and NaN as 0, so compare texts,
    // not objects: writing is idempotent after one round.
    pdfdrell::ByteVector first;
    serialize_object(*obj, first);
    auto again = parse_object(pdfdrell::ByteSpan(first));
    if (!again) std::abort();
    pdfdrell::ByteVector second;
    serialize_object(*again, second);
    if (first != second) std::abort();
  }
  return 0;
}
