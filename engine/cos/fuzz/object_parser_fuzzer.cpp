// Feeds arbitrary bytes to the direct-object parser; every input must end in
// an object or a syntax error, within the parser's own limits.
#include <cstddef>
#include <cstdint>

#include "engine/cos/parser.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace pdfdrell::cos;
  Lexer lexer(pdfdrell::ByteSpan(data, size));
  // Read objects one after another, as the content and xref readers do.
  for (int i = 0; i < 64 && !lexer.at_end(); ++i) {
    lexer.reset_object_count();
    const std::size_t before = lexer.position();
    auto obj = parse_object(lexer, 0);
    if (!obj && lexer.position() == before) break;
  }
  return 0;
}
