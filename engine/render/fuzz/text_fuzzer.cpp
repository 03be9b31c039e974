// Reads the text of the first pages of arbitrary bytes opened as a PDF: the
// content processor over hostile content streams, forms, marked content,
// fonts and annotations. Every page must end in a page text or an error.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/render/render_document.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace pdfdrell::render;
  auto bytes = std::make_shared<const pdfdrell::ByteVector>(data, data + size);
  RenderOptions options;
  options.decode_limit = 64u << 20;
  RenderDocument doc = RenderDocument::open(bytes, options);
  for (std::size_t page = 0; page < doc.page_count() && page < 4; ++page) {
    auto text = doc.visit_page_text(page);
    if (text) (void)text->text();
  }
  return 0;
}
