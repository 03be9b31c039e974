// ToUnicode and encoding CMaps come from documents: parsing, lookups and
// encoding through the map must stay bounded whatever the bytes say.
#include <cstddef>
#include <cstdint>

#include "engine/fonts/code_text_map.h"
#include "engine/fonts/pdf_font.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace pdfdrell::fonts;
  pdfdrell::ByteSpan bytes(data, size);
  CodeTextMap map;
  parse_to_unicode_cmap(bytes, map);
  for (std::uint32_t code : {0u, 0x20u, 0x41u, 0xFFu, 0x100u, 0xFFFFu, 0x10000u, 0xFFFFFFFFu}) {
    (void)map.text_of(code);
  }
  PdfFont font;
  font.is_cid = true;
  font.code_bytes = 2;
  font.codespace.kind = Codespace::Kind::TwoByte;
  font.code_text_map = std::move(map);
  font.finish();
  (void)font.decode_text(bytes.first(std::min<std::size_t>(size, 256)));
  (void)font.encode_text("A\xC3\xA9\xEF\xBF\xBD\xF0\x9F\x98\x80");
  return 0;
}
